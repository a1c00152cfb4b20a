// Both generators of a 128-frame chunk for CPUs with AVX2, in two steps with
// no data-dependent branch and no memory access on the chain from frame to
// frame.
//
// 1. The plain orbits: 128 left states and 256 right ones, in 24 segments of
//    16 steps side by side in three vectors of eight lanes, then transposed
//    into time order.
// 2. The right generator's walk along its orbit: one vector comparison per
//    frame tests eight candidate positions before the walk reaches the frame,
//    and the walk itself is a bit test and an add with carry.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#include "stereo_noise.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "xorshift_jump.h"

#define TAVELMORINE_NOISE_AVX2 __attribute__((target("avx2")))

namespace tavelmorine {
namespace {

constexpr int kLanes = 8;
constexpr int kSteps = 16;  // states per segment
static_assert(kLanes * kSteps == kNoiseChunkFrames);

constexpr JumpTable kJumpSegment = makeJumpTable(kSteps);
constexpr JumpTable kJumpHalfVector = makeJumpTable(kLanes / 2 * kSteps);
constexpr JumpTable kJumpVector = makeJumpTable(kLanes * kSteps);

TAVELMORINE_NOISE_AVX2 inline __m256i stepLanes(__m256i n) noexcept {
    n = _mm256_xor_si256(n, _mm256_slli_epi32(n, 13));
    n = _mm256_xor_si256(n, _mm256_srli_epi32(n, 17));
    return _mm256_xor_si256(n, _mm256_slli_epi32(n, 5));
}

// Rows of eight lanes (row r: step r of every segment) turned into columns
// (column j: steps 0..7 of segment j).
TAVELMORINE_NOISE_AVX2 inline void transpose(__m256i (&v)[8]) noexcept {
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(v[4], v[5]), t5 = _mm256_unpackhi_epi32(v[4], v[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(v[6], v[7]), t7 = _mm256_unpackhi_epi32(v[6], v[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    v[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    v[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    v[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    v[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    v[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    v[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    v[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    v[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Three runs of 128 consecutive orbit states, each from the eight segment
// starts in its lanes, in time order at out[v][0..127] (and plus a bias at
// biased, for run 0). The three step chains advance side by side so their
// latencies overlap. Returns each run's lanes advanced by a whole segment,
// so lane 7 holds the state after its last one.
TAVELMORINE_NOISE_AVX2 inline void orbitRuns(__m256i (&lanes)[3], std::uint32_t* const (&out)[3],
                                             std::uint32_t* biased, std::uint32_t bias) noexcept {
#pragma GCC unroll 2
    for (int half = 0; half < kSteps; half += 8) {
        __m256i rows[3][8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
#pragma GCC unroll 3
            for (int v = 0; v < 3; ++v) {
                rows[v][r] = lanes[v];
                lanes[v] = stepLanes(lanes[v]);
            }
        }
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) {
            transpose(rows[v]);
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[v] + j * kSteps + half), rows[v][j]);
                if (v == 0) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(biased + j * kSteps + half),
                                        _mm256_add_epi32(rows[v][j], _mm256_set1_epi32(static_cast<int>(bias))));
                }
            }
        }
    }
}

// Segment starts first, first + 16, ..., first + 112 steps along the orbit:
// two chains of three jumps, built in registers (eight stores read back as
// one vector would stall).
TAVELMORINE_NOISE_AVX2 inline __m256i segmentStarts(std::uint32_t first) noexcept {
    const std::uint32_t s0 = first, s4 = jumpWith(kJumpHalfVector, first);
    const std::uint32_t s1 = jumpWith(kJumpSegment, s0), s5 = jumpWith(kJumpSegment, s4);
    const std::uint32_t s2 = jumpWith(kJumpSegment, s1), s6 = jumpWith(kJumpSegment, s5);
    const std::uint32_t s3 = jumpWith(kJumpSegment, s2), s7 = jumpWith(kJumpSegment, s6);
    return _mm256_setr_epi32(static_cast<int>(s0), static_cast<int>(s1), static_cast<int>(s2), static_cast<int>(s3),
                             static_cast<int>(s4), static_cast<int>(s5), static_cast<int>(s6), static_cast<int>(s7));
}

TAVELMORINE_NOISE_AVX2 inline std::uint32_t lastLane(__m256i v) noexcept {
    return static_cast<std::uint32_t>(_mm256_extract_epi32(v, 7));
}

// With biased = left + 0x3FFFFFFF + 2^31, left and right are close exactly
// when biased - right < -1 as signed 32-bit numbers: one vector comparison.
constexpr std::uint32_t kSignedCloseBias = kCloseBias + 0x80000000u;
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0u) < -1);                     // equal
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0x3FFFFFFFu) < -1);            // 2^30 - 1 apart
static_assert(!(static_cast<std::int32_t>(kSignedCloseBias - 0x40000000u) < -1));         // 2^30 apart
static_assert(!(static_cast<std::int32_t>((0x40000000u + kSignedCloseBias) - 0u) < -1));  // 2^30 apart
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0xC0000001u) < -1);            // across the wrap

// Bit j set when the biased left state is close to window[j], j = 0..7.
TAVELMORINE_NOISE_AVX2 inline std::size_t closeBits(std::uint32_t biasedLeft, const std::uint32_t* window) noexcept {
    const __m256i difference = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(biasedLeft)),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)));
    const __m256i close = _mm256_cmpgt_epi32(_mm256_set1_epi32(-1), difference);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(close)));
}

// offset += bit offset of bits (plus adjust): a bit test and an add with
// carry. (GCC makes the portable form a shift, a mask and adds.)
[[gnu::always_inline]] inline void stepOffset(std::size_t& offset, std::size_t bits) noexcept {
    __asm__("bt %[offset], %[bits]\n\tadc $0, %[offset]" : [offset] "+r"(offset) : [bits] "r"(bits) : "cc");
}

[[gnu::always_inline]] inline void stepOffset(std::size_t& offset, std::size_t bits, std::size_t adjust) noexcept {
    __asm__("bt %[offset], %[bits]\n\tadc %[adjust], %[offset]"
            : [offset] "+r"(offset)
            : [bits] "r"(bits), [adjust] "r"(adjust)
            : "cc");
}

// Before frame i (1-based) the right generator has taken D(i - 1) extra
// steps and compares left[i] with orbit[i + D(i - 1)]. The frames go in
// pairs; pair g (frames 2g + 1 and 2g + 2) tests, for each frame, the eight
// positions from i + B(g) on with one comparison, where B(g) = D(2g - 6) is
// known three pairs ahead (D(k) = 0 for k <= 0). D grows by at most one per
// frame, so D(i - 1) lies within B(g) + 7, and the walk only picks bit
// D(i - 1) - B(g) of each frame's comparison.
TAVELMORINE_NOISE_AVX2 inline void walkRight(const std::uint32_t* orbit, const std::uint32_t* biasedLeft,
                                            std::uint32_t* right) noexcept {
    std::size_t pairStart[4] = {};  // pairStart[g % 4] = D(2g)
    std::size_t offset = 0;         // D(i - 1) - B(g)
    right[0] = orbit[0];
    for (int i = 1; i <= kNoiseChunkFrames; i += 8) {
#pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) {  // pair g, with g % 4 == u
            const int first = i + 2 * u;
            const std::size_t base = pairStart[(u + 1) % 4];      // B(g) = D(2(g - 3))
            const std::size_t nextBase = pairStart[(u + 2) % 4];  // B(g + 1)
            stepOffset(offset, closeBits(biasedLeft[first], orbit + first + base));
            right[first] = orbit[first + base + offset];
            stepOffset(offset, closeBits(biasedLeft[first + 1], orbit + first + 1 + base), base - nextBase);
            const std::size_t extra = nextBase + offset;  // D(first + 1)
            right[first + 1] = orbit[first + 1 + extra];
            pairStart[(u + 1) % 4] = extra;  // D(2(g + 1)), in the slot of g - 3
        }
    }
}

// What the walk reads and writes, kept within 4 KiB and apart: a load whose
// address matches a pending store's in bits 0 to 11 waits for it, and the
// walk's stores of right states would otherwise stall its own reads.
struct WalkBuffers {
    alignas(32) std::uint32_t orbit[2 * kNoiseChunkFrames + 8];     // bytes 0 to 1055
    alignas(32) std::uint32_t biasedLeft[kNoiseChunkFrames + 8];   // index i for left[i]
    alignas(32) std::uint32_t gap[120];
    alignas(32) std::uint32_t right[kNoiseChunkFrames + 8];
};
static_assert(offsetof(WalkBuffers, biasedLeft) >= sizeof(WalkBuffers::orbit));
static_assert(offsetof(WalkBuffers, right) - offsetof(WalkBuffers, biasedLeft) >= 1024);
static_assert(sizeof(WalkBuffers) <= 4096);

}  // namespace

TAVELMORINE_NOISE_AVX2 void runStereoNoiseAvx2(std::uint32_t& left, std::uint32_t& right, int frames,
                                               StereoNoise& states) noexcept {
    if (frames < kNoiseChunkFrames) {
        runStereoNoise(left, right, frames, states);
        return;
    }
    // Right segments 8..15 start 128 steps along: one jump, then both halves'
    // starts in parallel.
    __m256i lanes[3] = {segmentStarts(left), segmentStarts(right), segmentStarts(jumpWith(kJumpVector, right))};
    WalkBuffers buffers;
    std::uint32_t* const out[3] = {states.left, buffers.orbit, buffers.orbit + kNoiseChunkFrames};
    // states.left[0..127] with their biased copies and orbit[0..255]; the
    // states after them are the last lanes advanced.
    orbitRuns(lanes, out, buffers.biasedLeft, kSignedCloseBias);
    left = lastLane(lanes[0]);
    buffers.orbit[2 * kNoiseChunkFrames] = lastLane(lanes[2]);
    states.left[kNoiseChunkFrames] = left;
    buffers.biasedLeft[kNoiseChunkFrames] = left + kSignedCloseBias;
    walkRight(buffers.orbit, buffers.biasedLeft, buffers.right);
    for (int i = 0; i < kNoiseChunkFrames; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(states.right + i),
                            _mm256_load_si256(reinterpret_cast<const __m256i*>(buffers.right + i)));
    }
    right = states.right[kNoiseChunkFrames] = buffers.right[kNoiseChunkFrames];
}

}  // namespace tavelmorine

#endif
