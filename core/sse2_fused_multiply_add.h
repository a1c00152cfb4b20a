#pragma once

// SSE2 helpers shared by the two-lane paths: lane masks, and a fused
// multiply-add of two lanes rounded once, from exact double arithmetic, for
// CPUs that may have no FMA unit (every x86 CPU runs it, including the 32-bit
// Windows build's baseline).
#include <emmintrin.h>

#include <cstdint>

#include "fused_multiply_add.h"

namespace tavelmorine::kernels {

inline __m128i splat64(std::int64_t v) noexcept { return _mm_set_epi32(static_cast<int>(v >> 32), static_cast<int>(v), static_cast<int>(v >> 32), static_cast<int>(v)); }

// The biased exponent field of each double, in the low 32 bits of its lane.
inline __m128i exponentField(__m128d v) noexcept {
    return _mm_and_si128(_mm_srli_epi64(_mm_castpd_si128(v), 52), splat64(0x7FF));
}

// A 32-bit comparison result in the low half of each 64-bit lane, spread over the lane.
inline __m128d wholeLanes(__m128i low) noexcept {
    return _mm_castsi128_pd(_mm_shuffle_epi32(low, _MM_SHUFFLE(2, 2, 0, 0)));
}

inline __m128i above(__m128i field, int bound) noexcept { return _mm_cmpgt_epi32(field, _mm_set1_epi32(bound)); }
inline __m128i below(__m128i field, int bound) noexcept { return _mm_cmpgt_epi32(_mm_set1_epi32(bound), field); }

inline __m128d select(__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept {
    return _mm_or_pd(_mm_and_pd(mask, ifTrue), _mm_andnot_pd(mask, ifFalse));
}

inline void twoSum(__m128d a, __m128d b, __m128d& sum, __m128d& error) noexcept {
    sum = _mm_add_pd(a, b);
    const __m128d bVirtual = _mm_sub_pd(sum, a);
    const __m128d aVirtual = _mm_sub_pd(sum, bVirtual);
    error = _mm_add_pd(_mm_sub_pd(a, aVirtual), _mm_sub_pd(b, bVirtual));
}

inline void split(__m128d a, __m128d& high, __m128d& low) noexcept {
    const __m128d scaled = _mm_mul_pd(a, _mm_set1_pd(134217729.0));  // 2^27 + 1
    high = _mm_sub_pd(scaled, _mm_sub_pd(scaled, a));
    low = _mm_sub_pd(a, high);
}

// a * b + z rounded once, from exact double arithmetic:
//   uh + ul = a * b exactly (Dekker's product),
//   sh + sl = uh + z exactly, th + tl = sl + ul exactly (Knuth's two-sum),
//   so a * b + z = sh + (th + tl). Let v be th + tl rounded to odd: th when
//   tl is 0 or th's last bit is 1, else th's neighbour towards tl (whose last
//   bit is 1). The result is sh + v rounded to nearest.
// Why that is exact: if tl = 0, sh + v is the exact sum. Otherwise, with u the
// unit in the last place of v, v is an odd multiple of u and th + tl lies
// strictly between v and an even multiple of u. If sh is a multiple of 2u, the
// exact sum and sh + v are separated by no multiple of 2u; if moreover every
// midpoint between doubles near the result is a multiple of 2u, no rounding
// boundary lies between them and both round alike. With E the exponent field,
// E(v) <= E(th) + 1, so E(sh) >= E(th) + 2 gives the first condition and
// E(result) >= E(th) + 4 the second (the finest midpoint spacing near a result
// r is ulp(r) / 4). Dekker's product and the sums are exact when no step
// overflows or underflows: |a| and |b| within 2^-480 .. 2^480 and |z| below
// 2^900. Lanes outside these bounds, or failing the conditions (a cancellation
// within 2^-50 of zero), take the integer emulation instead.
inline __m128d exactFusedMultiplyAdd(__m128d a, __m128d b, __m128d z) noexcept {
    __m128d ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const __m128d uh = _mm_mul_pd(a, b);
    const __m128d ul = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), uh), _mm_mul_pd(ah, bl)), _mm_mul_pd(al, bh)),
        _mm_mul_pd(al, bl));
    __m128d sh, sl, th, tl;
    twoSum(uh, z, sh, sl);
    twoSum(sl, ul, th, tl);

    const __m128i thBits = _mm_castpd_si128(th);
    const __m128i one = splat64(1);
    const __m128i even = _mm_sub_epi64(_mm_and_si128(thBits, one), one);  // all ones when the last bit is 0
    const __m128d inexact = _mm_cmpneq_pd(tl, _mm_setzero_pd());
    // +1 moves away from zero (tl of th's sign), -1 towards it.
    const __m128i opposite = _mm_srli_epi64(_mm_xor_si128(thBits, _mm_castpd_si128(tl)), 63);
    const __m128i towardsTl = _mm_sub_epi64(one, _mm_add_epi64(opposite, opposite));
    const __m128i nudge = _mm_and_si128(towardsTl, _mm_and_si128(even, _mm_castpd_si128(inexact)));
    const __m128d v = _mm_castsi128_pd(_mm_add_epi64(thBits, nudge));
    const __m128d result = _mm_add_pd(sh, v);

    const __m128i aField = exponentField(a), bField = exponentField(b), zField = exponentField(z);
    const __m128i inRange = _mm_and_si128(
        _mm_and_si128(_mm_and_si128(above(aField, 1023 - 481), below(aField, 1023 + 481)),
                      _mm_and_si128(above(bField, 1023 - 481), below(bField, 1023 + 481))),
        below(zField, 1023 + 900));
    const __m128i thField = exponentField(th);
    const __m128i separated = _mm_and_si128(_mm_cmpgt_epi32(exponentField(sh), _mm_add_epi32(thField, _mm_set1_epi32(1))),
                                            _mm_cmpgt_epi32(exponentField(result), _mm_add_epi32(thField, _mm_set1_epi32(3))));
    const __m128d exact =
        _mm_and_pd(wholeLanes(inRange), _mm_or_pd(_mm_andnot_pd(inexact, _mm_castsi128_pd(_mm_set1_epi32(-1))),
                                                  wholeLanes(separated)));
    const int hard = _mm_movemask_pd(exact) ^ 3;
    if (hard == 0) return result;

    // Infinite or NaN operands, answered as the emulation answers them
    // without leaving the vector: a * b + z when the product is not finite,
    // else z. NaN and infinite input then costs what ordinary input does.
    const __m128i nonFinite = _mm_set1_epi32(0x7FF);
    const __m128d productSpecial =
        wholeLanes(_mm_or_si128(_mm_cmpeq_epi32(aField, nonFinite), _mm_cmpeq_epi32(bField, nonFinite)));
    const __m128d special = _mm_or_pd(productSpecial, wholeLanes(_mm_cmpeq_epi32(zField, nonFinite)));
    const __m128d combined = select(special, select(productSpecial, _mm_add_pd(_mm_mul_pd(a, b), z), z), result);
    const int remaining = hard & ~_mm_movemask_pd(special);
    if (remaining == 0) return combined;

    alignas(16) double lanesA[2], lanesB[2], lanesZ[2], lanesResult[2];
    _mm_store_pd(lanesA, a);
    _mm_store_pd(lanesB, b);
    _mm_store_pd(lanesZ, z);
    _mm_store_pd(lanesResult, combined);
    for (int lane = 0; lane < 2; ++lane) {
        if ((remaining >> lane) & 1) lanesResult[lane] = softwareFma(lanesA[lane], lanesB[lane], lanesZ[lane]);
    }
    return _mm_load_pd(lanesResult);
}

}  // namespace tavelmorine::kernels
