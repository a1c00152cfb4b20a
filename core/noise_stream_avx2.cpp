#include "noise_stream_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "stereo_noise.h"
#include "xorshift_jump.h"

// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#define TAVELMORINE_AVX2 __attribute__((target("avx2,bmi2")))

namespace tavelmorine {
namespace {

constexpr int kLanes = 8;
constexpr int kBatch = 2 * kLanes * kJumpSteps;  // orbit states per generated batch
constexpr int kWindow = 16;                  // right positions tested per frame
constexpr int kGroup = 8;                    // frames per window move
constexpr int kKeep = 256;                   // states left behind before the buffers move down

// closeness with one signed comparison: with biased = left + 0x3FFFFFFF +
// 2^31, left and right are close exactly when biased - right < -1 as signed
// 32-bit numbers.
constexpr std::uint32_t kStreamBias = kCloseBias + 0x80000000u;
static_assert(static_cast<std::int32_t>((0u + kStreamBias) - 0u) < -1);                // equal states
static_assert(static_cast<std::int32_t>((0u + kStreamBias) - 0x3FFFFFFFu) < -1);       // 2^30 - 1 apart
static_assert(!(static_cast<std::int32_t>((0u + kStreamBias) - 0x40000000u) < -1));    // 2^30 apart
static_assert(!(static_cast<std::int32_t>((0x40000000u + kStreamBias) - 0u) < -1));    // 2^30 apart
static_assert(static_cast<std::int32_t>((0u + kStreamBias) - 0xC0000001u) < -1);       // across the wrap

TAVELMORINE_AVX2 inline __m256i stepLanes(__m256i n) noexcept {
    n = _mm256_xor_si256(n, _mm256_slli_epi32(n, 13));
    n = _mm256_xor_si256(n, _mm256_srli_epi32(n, 17));
    return _mm256_xor_si256(n, _mm256_slli_epi32(n, 5));
}

// Rows of eight segments' states (row r: step r of every segment) turned into
// runs: column s holds steps 0..7 of segment s.
TAVELMORINE_AVX2 inline void transpose(__m256i (&v)[8]) noexcept {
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

// The next kBatch states of a plain orbit, from next, in order at out (and
// plus kStreamBias at biased). Sixteen segments of kJumpSteps run side by
// side in two vectors, whose step chains overlap; returns the state after the
// batch.
template <bool Biased>
TAVELMORINE_AVX2 std::uint32_t generateBatch(std::uint32_t next, std::uint32_t* out, std::uint32_t* biased) noexcept {
    alignas(32) std::uint32_t starts[2][kLanes];
    starts[0][0] = next;
    for (int s = 1; s < kLanes; ++s) starts[0][s] = jumpAhead(starts[0][s - 1]);
    for (int s = 0; s < kLanes; ++s) starts[1][s] = jumpFarAhead(starts[0][s]);
    __m256i n[2] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(starts[0])),
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(starts[1]))};
    for (int t = 0; t < kJumpSteps; t += 8) {
        __m256i v[2][8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
            v[0][r] = n[0];
            v[1][r] = n[1];
            n[0] = stepLanes(n[0]);
            n[1] = stepLanes(n[1]);
        }
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            transpose(v[h]);
            std::uint32_t* const to = out + h * kLanes * kJumpSteps + t;
#pragma GCC unroll 8
            for (int s = 0; s < kLanes; ++s) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + s * kJumpSteps), v[h][s]);
                if constexpr (Biased) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(biased + (to - out) + s * kJumpSteps),
                                        _mm256_add_epi32(v[h][s], _mm256_set1_epi32(static_cast<int>(kStreamBias))));
                }
            }
        }
    }
    return jumpAhead(starts[1][kLanes - 1]);
}

// Bit j set when the left state (biased) is close to window[j], j = 0..15.
TAVELMORINE_AVX2 inline std::size_t closeMask(const std::uint32_t* biasedLeft, const std::uint32_t* window) noexcept {
    const __m256i l = _mm256_set1_epi32(static_cast<int>(*biasedLeft));
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 8));
    const __m256i closeLow = _mm256_cmpgt_epi32(minusOne, _mm256_sub_epi32(l, low));
    const __m256i closeHigh = _mm256_cmpgt_epi32(minusOne, _mm256_sub_epi32(l, high));
    const auto lowBits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(closeLow)));
    const auto highBits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(closeHigh)));
    return lowBits | (highBits << 8);
}

// k += bit k of mask, as bt and adc: the only work on the chain from frame
// to frame. (GCC turns the portable form into a shift, a mask and an add.)
[[gnu::always_inline]] inline void stepIndex(std::size_t& k, std::size_t mask) noexcept {
    __asm__("bt %[k], %[mask]\n\t"
            "adc $0, %[k]"
            : [k] "+r"(k)
            : [mask] "r"(mask)
            : "cc");
}

// The right channel's positions for Frames frames from frame i. The walk
// position before frame j is j + D, where D (the extra steps so far) grows by
// the closeness bit at D: the bit that compares left[j + 1] with the right
// orbit at j + D + 1. Each frame's sixteen candidate bits, for D from base to
// base + 15, need no earlier decision, so only a bit test and an add run from
// frame to frame. base moves every kGroup frames to D as it was a group
// earlier; D can have grown by at most 15 since, so it stays in the window.
template <int Frames>
TAVELMORINE_AVX2 inline void walkGroup(const std::uint32_t* biasedLeft, const std::uint32_t*& base, std::size_t& k,
                                       std::uint32_t* out, int i) noexcept {
    const std::size_t atStart = k;
#pragma GCC unroll 8
    for (int t = 0; t < Frames; ++t) {
        const int j = i + t;
        const std::size_t mask = closeMask(biasedLeft + j + 1, base + j + 1);
        stepIndex(k, mask);
        out[j + 1] = base[j + 1 + k];
    }
    base += atStart;
    k -= atStart;
}

// Moves a buffer's contents from position keepFrom on down to the front.
void moveDown(std::uint32_t* buffer, int& start, int end, int keepFrom) noexcept {
    std::memmove(buffer, buffer + (keepFrom - start), sizeof(std::uint32_t) * static_cast<std::size_t>(end - keepFrom));
    start = keepFrom;
}

void moveDown(std::uint32_t* a, std::uint32_t* b, int& start, int end, int keepFrom) noexcept {
    int startB = start;
    moveDown(b, startB, end, keepFrom);
    moveDown(a, start, end, keepFrom);
}

static_assert(offsetof(NoiseStream, leftBiased) - offsetof(NoiseStream, rightStates) == 1024);
static_assert((offsetof(NoiseStream, right) - offsetof(NoiseStream, rightStates)) % 4096 == 512);

}  // namespace

void startNoiseStream(NoiseStream& stream, std::uint32_t left, std::uint32_t right, int frames) noexcept {
    stream.frames = frames;
    stream.frame = 0;
    stream.rightPosition = 0;
    stream.leftStart = stream.leftEnd = 0;
    stream.rightStart = stream.rightEnd = 0;
    stream.leftNext = left;
    stream.rightNext = right;
}

TAVELMORINE_AVX2 ChunkNoise advanceNoiseStreamAvx2(NoiseStream& stream, int frames) noexcept {
    // Keep the buffers short, then generate a batch more than this chunk can
    // reach, so each batch is ready well before the walk needs it; but never
    // past what the rest of the stream can reach.
    if (stream.frame - stream.leftStart > kKeep) {
        moveDown(stream.left, stream.leftBiased, stream.leftStart, stream.leftEnd, stream.frame);
    }
    if (stream.rightPosition - stream.rightStart > kKeep) {
        moveDown(stream.right, stream.rightStart, stream.rightEnd, stream.rightPosition);
    }
    const int rest = stream.frames - stream.frame;
    const int leftNeed = stream.frame + frames + 1;
    const int leftAhead = std::min(leftNeed + kBatch, stream.frames + 1);
    if (stream.leftEnd < leftNeed) {
        while (stream.leftEnd < leftAhead) {
            const int at = stream.leftEnd - stream.leftStart;
            stream.leftNext = generateBatch<true>(stream.leftNext, stream.left + at, stream.leftBiased + at);
            stream.leftEnd += kBatch;
        }
    }
    const int rightNeed = stream.rightPosition + 2 * frames + kWindow + 1;
    const int rightAhead = std::min(rightNeed + kBatch, stream.rightPosition + 2 * rest + kWindow + 1);
    if (stream.rightEnd < rightNeed) {
        while (stream.rightEnd < rightAhead) {
            const int at = stream.rightEnd - stream.rightStart;
            stream.rightNext = generateBatch<false>(stream.rightNext, stream.right + at, nullptr);
            stream.rightEnd += kBatch;
        }
    }

    const std::uint32_t* biasedLeft = stream.leftBiased + (stream.frame - stream.leftStart);
    const std::uint32_t* orbit = stream.right + (stream.rightPosition - stream.rightStart);
    std::uint32_t* out = stream.rightStates;
    out[0] = orbit[0];
    const std::uint32_t* base = orbit;
    std::size_t k = 0;
    int i = 0;
    for (; i + kGroup <= frames; i += kGroup) walkGroup<kGroup>(biasedLeft, base, k, out, i);
    if (i < frames) walkGroup<4>(biasedLeft, base, k, out, i);

    const ChunkNoise chunk{stream.left + (stream.frame - stream.leftStart), out};
    stream.rightPosition += frames + static_cast<int>(base - orbit) + static_cast<int>(k);
    stream.frame += frames;
    return chunk;
}

std::uint32_t leftNoiseState(const NoiseStream& stream) noexcept {
    if (stream.leftEnd == stream.leftStart) return stream.leftNext;
    return stream.left[stream.frame - stream.leftStart];
}

std::uint32_t rightNoiseState(const NoiseStream& stream) noexcept {
    if (stream.rightEnd == stream.rightStart) return stream.rightNext;
    return stream.right[stream.rightPosition - stream.rightStart];
}

}  // namespace tavelmorine

#endif
