#pragma once

// Jumps along the generator's orbit for eight states at once, on CPUs with
// the Galois-field affine instruction (GFNI). A jump is a 32x32 bit matrix
// (xorshift_jump.h), that is sixteen 8x8 blocks, each taking one byte of a
// state to one byte of its image. In the planar form quarter q of a vector
// (64 bits) holds byte q of all eight states, so a block applies to a whole
// quarter with one affine product: a jump is four of them, on the quarters
// rotated against each other, summed with exclusive or.

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "xorshift_jump.h"

#define TAVELMORINE_GFNI __attribute__((target("avx2,gfni")))
#define TAVELMORINE_GFNI_INLINE __attribute__((target("avx2,gfni"), always_inline)) inline

namespace tavelmorine::gfni {

// Diagonal d, quarter q: the block from byte (q + d) % 4 to byte q, laid out
// as the affine instruction reads it (byte 7 - r is the row of result bit r).
struct PlanarJump {
    alignas(32) std::array<std::uint64_t, 16> diagonals;
};

constexpr std::uint64_t affineBlock(const JumpColumns& column, int from, int to) noexcept {
    std::uint64_t block = 0;
    for (int r = 0; r < 8; ++r) {
        std::uint64_t row = 0;
        for (int c = 0; c < 8; ++c) row |= std::uint64_t{(column[8 * from + c] >> (8 * to + r)) & 1u} << c;
        block |= row << (8 * (7 - r));
    }
    return block;
}

constexpr PlanarJump makePlanarJump(int steps) noexcept {
    const JumpColumns column = makeJumpColumns(steps);
    PlanarJump jump{};
    for (int d = 0; d < 4; ++d) {
        for (int q = 0; q < 4; ++q) jump.diagonals[4 * d + q] = affineBlock(column, (q + d) % 4, q);
    }
    return jump;
}

// Quarter q from quarter (q + D) % 4.
template <int D>
TAVELMORINE_GFNI_INLINE __m256i rotateQuarters(__m256i v) noexcept {
    constexpr int imm = (D % 4) | ((1 + D) % 4) << 2 | ((2 + D) % 4) << 4 | ((3 + D) % 4) << 6;
    return _mm256_permute4x64_epi64(v, imm);
}

TAVELMORINE_GFNI_INLINE __m256i jump(const PlanarJump& matrix, __m256i planar) noexcept {
    const auto* diagonal = reinterpret_cast<const __m256i*>(matrix.diagonals.data());
    const __m256i d0 = _mm256_gf2p8affine_epi64_epi8(planar, _mm256_load_si256(diagonal), 0);
    const __m256i d1 = _mm256_gf2p8affine_epi64_epi8(rotateQuarters<1>(planar), _mm256_load_si256(diagonal + 1), 0);
    const __m256i d2 = _mm256_gf2p8affine_epi64_epi8(rotateQuarters<2>(planar), _mm256_load_si256(diagonal + 2), 0);
    const __m256i d3 = _mm256_gf2p8affine_epi64_epi8(rotateQuarters<3>(planar), _mm256_load_si256(diagonal + 3), 0);
    return _mm256_xor_si256(_mm256_xor_si256(d0, d1), _mm256_xor_si256(d2, d3));
}

// Within each 128-bit half, byte b of lane l to byte 4b + l: a 4x4
// transpose of bytes, its own inverse.
TAVELMORINE_GFNI_INLINE __m256i transposeHalves(__m256i v) noexcept {
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(v, order);
}

// Eight 32-bit lanes to the planar form (byte l of quarter q: byte q of lane
// l) and back.
TAVELMORINE_GFNI_INLINE __m256i toPlanar(__m256i lanes) noexcept {
    return _mm256_permutevar8x32_epi32(transposeHalves(lanes), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

TAVELMORINE_GFNI_INLINE __m256i fromPlanar(__m256i planar) noexcept {
    return transposeHalves(_mm256_permutevar8x32_epi32(planar, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

// One state in all eight lanes, planar.
TAVELMORINE_GFNI_INLINE __m256i broadcastPlanar(std::uint32_t state) noexcept {
    const __m256i order = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    return _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(state)), order);
}

// From one state in all lanes, lane l advanced by l * step, planar: lanes
// with bit b of l set take the jump by 2^b * step, for b = 0, 1, 2 in turn.
// one, two, four: the jumps by step, 2 * step and 4 * step.
TAVELMORINE_GFNI_INLINE __m256i spreadAlongOrbit(__m256i planar, const PlanarJump& one, const PlanarJump& two,
                                                 const PlanarJump& four) noexcept {
    const __m256i oddLanes = _mm256_set1_epi16(static_cast<short>(0xFF00));
    planar = _mm256_blendv_epi8(planar, jump(one, planar), oddLanes);
    planar = _mm256_blend_epi16(planar, jump(two, planar), 0xAA);  // lanes 2, 3, 6, 7: words 1 and 3 of a quarter
    return _mm256_blend_epi32(planar, jump(four, planar), 0xAA);   // lanes 4 to 7: dword 1 of a quarter
}

}  // namespace tavelmorine::gfni
