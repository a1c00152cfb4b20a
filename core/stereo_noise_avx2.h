#pragma once

// Both generators of a full chunk on CPUs with AVX2, in two steps, so that
// the right generator's walk, a chain of dependent single-cycle steps, can run
// alongside the other channel work of the chunk before it:
//
// 1. prepareStereoNoiseAvx2: the plain orbits, 128 left states and 256 right
//    ones, in 24 segments of 16 steps side by side in three vectors of eight
//    lanes, transposed into time order.
// 2. walkStereoNoiseAvx2, eight frames at a time: the right generator's walk
//    along its orbit. One vector comparison per frame tests eight candidate
//    positions before the walk reaches the frame; the walk itself is a bit
//    test and an add with carry, with no memory access on its chain.

#include "stereo_noise.h"
#include "stereo_noise_carry.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#define TAVELMORINE_NOISE_AVX2 __attribute__((target("avx2")))
#define TAVELMORINE_NOISE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace tavelmorine {

// With biased = left + 0x3FFFFFFF + 2^31, left and right are close exactly
// when biased - right < -1 as signed 32-bit numbers: one vector comparison.
inline constexpr std::uint32_t kSignedCloseBias = kCloseBias + 0x80000000u;
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0u) < -1);                     // equal
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0x3FFFFFFFu) < -1);            // 2^30 - 1 apart
static_assert(!(static_cast<std::int32_t>(kSignedCloseBias - 0x40000000u) < -1));         // 2^30 apart
static_assert(!(static_cast<std::int32_t>((0x40000000u + kSignedCloseBias) - 0u) < -1));  // 2^30 apart
static_assert(static_cast<std::int32_t>(kSignedCloseBias - 0xC0000001u) < -1);            // across the wrap

// A walk that starts after frame from of a chunk, where the right generator
// stands extra steps further along its orbit (orbit[from + extra]).
inline NoiseWalk noiseWalkFrom(std::size_t extra) noexcept { return {{extra, extra, extra, extra}, 0}; }

// A chunk may also be short: the states of its frames are the first ones of
// a full chunk's, so both steps run as for a full one and the walk stops
// after the eight-frame step that covers the last frame. Below this many
// frames the scalar form costs less than forming a whole chunk's orbits.
inline constexpr int kVectorNoiseFrames = 32;

// Step 1, from the states before the chunk, for a chunk of frames frames
// (kVectorNoiseFrames to kNoiseChunkFrames): fills chunk.states.right[0] and,
// for the first 32, 64 or 128 frames (the fewest that cover frames),
// chunk.biasedLeft and chunk.states.left up to that index and chunk.orbit up
// to twice it. The left state after n frames is then chunk.states.left[n],
// the right one chunk.states.right[n] once the walk has passed frame n; the
// walk reads orbit entries beyond the filled ones only in bits it ignores.
void prepareStereoNoiseAvx2(std::uint32_t left, std::uint32_t right, NoiseChunkAvx2& chunk,
                            int frames = kNoiseChunkFrames) noexcept;

namespace noise_avx2 {

// Bit j set when the biased left state is close to window[j], j = 0..7.
TAVELMORINE_NOISE_AVX2_INLINE std::size_t closeBits(std::uint32_t biasedLeft, const std::uint32_t* window) noexcept {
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

}  // namespace noise_avx2

// Step 2, frames first to first + 7 (first = from + 1, from + 9, ..., in
// order, from noiseWalkFrom; from is 0 for a chunk formed for its block):
// chunk.states.right[first .. first + 7].
//
// Before frame i the right generator has taken D(i - 1) extra steps and
// compares left[i] with orbit[i + D(i - 1)]. The frames go in pairs; pair g
// (frames from + 2g + 1 and from + 2g + 2) tests, for each frame, the eight
// positions from i + B(g) on with one comparison, where B(g) = D(from + 2g - 6)
// is known three pairs ahead (D(k) = D(from) for k <= from). D grows by at
// most one per frame, so D(i - 1) lies within B(g) + 7, and the walk only
// picks bit D(i - 1) - B(g) of each frame's comparison.
TAVELMORINE_NOISE_AVX2_INLINE void walkStereoNoiseAvx2(NoiseChunkAvx2& chunk, NoiseWalk& walk, int first) noexcept {
    using noise_avx2::closeBits;
    using noise_avx2::stepOffset;
    const std::uint32_t* orbit = chunk.orbit;
    const std::uint32_t* biasedLeft = chunk.biasedLeft;
    std::uint32_t* right = chunk.states.right;
#pragma GCC unroll 4
    for (int u = 0; u < 4; ++u) {  // pair g, with g % 4 == u
        const int frame = first + 2 * u;
        const std::size_t base = walk.pairStart[(u + 1) % 4];      // B(g) = D(2(g - 3))
        const std::size_t nextBase = walk.pairStart[(u + 2) % 4];  // B(g + 1)
        stepOffset(walk.offset, closeBits(biasedLeft[frame], orbit + frame + base));
        right[frame] = orbit[frame + base + walk.offset];
        stepOffset(walk.offset, closeBits(biasedLeft[frame + 1], orbit + frame + 1 + base), base - nextBase);
        const std::size_t extra = nextBase + walk.offset;  // D(frame + 1)
        right[frame + 1] = orbit[frame + 1 + extra];
        walk.pairStart[(u + 1) % 4] = extra;  // D(2(g + 1)), in the slot of g - 3
    }
}

}  // namespace tavelmorine

#endif
