// One channel's plain orbit on CPUs with AVX2: eight segments side by side in
// one vector, each segment 4, 8 or 16 steps long (the shortest that covers
// the frames), started by jump tables and transposed into time order. The
// state after the last segment is the last lane advanced once more.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#include "channel_noise.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <array>

#include "xorshift_jump.h"

#define TAVELMORINE_NOISE_AVX2 __attribute__((target("avx2")))
#define TAVELMORINE_NOISE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace tavelmorine {
namespace {

constexpr int kLanes = 8;
static_assert(kLanes * 16 == kChannelNoiseFrames);
static_assert(channelNoiseCapacity(kChannelNoiseFrames) >= kChannelNoiseFrames + 1);

constexpr SegmentJumps kJumps4 = makeSegmentJumps(4);
constexpr SegmentJumps kJumps8 = makeSegmentJumps(8);
constexpr SegmentJumps kJumps16 = makeSegmentJumps(16);

TAVELMORINE_NOISE_AVX2_INLINE __m256i stepLanes(__m256i n) noexcept {
    n = _mm256_xor_si256(n, _mm256_slli_epi32(n, 13));
    n = _mm256_xor_si256(n, _mm256_srli_epi32(n, 17));
    return _mm256_xor_si256(n, _mm256_slli_epi32(n, 5));
}

// Rows r = 0..3 (step r of every segment) stored as each segment's states
// out[j * segment + r].
TAVELMORINE_NOISE_AVX2_INLINE void storeColumns4(const __m256i (&v)[4], std::uint32_t* out, int segment) noexcept {
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    // Lanes 0-1 of each 128-bit half: segments 0,1 | 4,5 (and so on).
    const __m256i c0 = _mm256_unpacklo_epi64(t0, t2), c1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i c2 = _mm256_unpacklo_epi64(t1, t3), c3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i* columns[4] = {&c0, &c1, &c2, &c3};
    for (int j = 0; j < 4; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j * segment), _mm256_castsi256_si128(*columns[j]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (j + 4) * segment), _mm256_extracti128_si256(*columns[j], 1));
    }
}

template <int Segment>
TAVELMORINE_NOISE_AVX2_INLINE void run(std::uint32_t start, std::uint32_t* states, const SegmentJumps& jumps) noexcept {
    const std::array<std::uint32_t, 8> s = eightSegmentStarts(jumps, start);
    __m256i lanes = _mm256_setr_epi32(static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]),
                                      static_cast<int>(s[3]), static_cast<int>(s[4]), static_cast<int>(s[5]),
                                      static_cast<int>(s[6]), static_cast<int>(s[7]));
#pragma GCC unroll 4
    for (int r = 0; r < Segment; r += 4) {
        __m256i rows[4];
#pragma GCC unroll 4
        for (__m256i& row : rows) {
            row = lanes;
            lanes = stepLanes(lanes);
        }
        storeColumns4(rows, states + r, Segment);
    }
    states[kLanes * Segment] = static_cast<std::uint32_t>(_mm256_extract_epi32(lanes, 7));
}

}  // namespace

TAVELMORINE_NOISE_AVX2 void runChannelNoiseAvx2(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept {
    if (frames <= 32) {
        run<4>(noise, states, kJumps4);
    } else if (frames <= 64) {
        run<8>(noise, states, kJumps8);
    } else {
        run<16>(noise, states, kJumps16);
    }
    noise = states[frames];
}

}  // namespace tavelmorine

#endif
