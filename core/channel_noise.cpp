#include "channel_noise.h"

#include "xorshift_jump.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One plain xorshift orbit, which is serial: each state depends on the one
// before. It is cut into segments of eight steps whose starts come from a
// jump table (eight steps are one 32x32 bit matrix over GF(2)), and four
// segments advance side by side in one vector, so a group of 32 states costs
// three jumps and eight vector steps. After the eight steps the last lane
// holds the next group's start.
namespace tavelmorine {
namespace {

constexpr int kSegment = 8;
constexpr int kLanes = kChannelNoiseGroup / kSegment;
static_assert(kLanes == 4);

#if defined(__SSE2__)
constexpr JumpTable kJumpSegment = makeJumpTable(kSegment);

[[gnu::always_inline]] inline __m128i stepLanes(__m128i n) noexcept {
    n = _mm_xor_si128(n, _mm_slli_epi32(n, 13));
    n = _mm_xor_si128(n, _mm_srli_epi32(n, 17));
    return _mm_xor_si128(n, _mm_slli_epi32(n, 5));
}

// Rows r..r+3 (step r of each segment) stored as each segment's run of states.
[[gnu::always_inline]] inline void storeTransposed(const __m128i (&row)[4], std::uint32_t* out) noexcept {
    const __m128i t01lo = _mm_unpacklo_epi32(row[0], row[1]);
    const __m128i t23lo = _mm_unpacklo_epi32(row[2], row[3]);
    const __m128i t01hi = _mm_unpackhi_epi32(row[0], row[1]);
    const __m128i t23hi = _mm_unpackhi_epi32(row[2], row[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(t01lo, t23lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kSegment), _mm_unpackhi_epi64(t01lo, t23lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * kSegment), _mm_unpacklo_epi64(t01hi, t23hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * kSegment), _mm_unpackhi_epi64(t01hi, t23hi));
}
#endif

}  // namespace

void runChannelNoise(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept {
#if defined(__SSE2__)
    std::uint32_t start = noise;
    for (int group = 0; group <= frames; group += kChannelNoiseGroup) {
        const std::uint32_t s1 = jumpWith(kJumpSegment, start);
        const std::uint32_t s2 = jumpWith(kJumpSegment, s1);
        const std::uint32_t s3 = jumpWith(kJumpSegment, s2);
        __m128i lanes = _mm_setr_epi32(static_cast<int>(start), static_cast<int>(s1), static_cast<int>(s2),
                                       static_cast<int>(s3));
        for (int half = 0; half < kSegment; half += 4) {
            __m128i rows[4];
            for (__m128i& row : rows) {
                row = lanes;
                lanes = stepLanes(lanes);
            }
            storeTransposed(rows, states + group + half);
        }
        start = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(lanes, _MM_SHUFFLE(3, 3, 3, 3))));
    }
#else
    std::uint32_t n = noise;
    for (int i = 0; i <= frames; ++i) {
        states[i] = n;
        n = xorshiftStep(n);
    }
#endif
    noise = states[frames];
}

}  // namespace tavelmorine
