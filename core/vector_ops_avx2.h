#pragma once

// The vector operations of the four-lane x86 paths (AVX2 and FMA), in the form
// vector_curve.h writes the curve and the dither over. A lane is one double;
// the float forms use a four-lane float vector.
//
// Every function here carries the target attribute and is always inlined, so
// none is ever emitted on its own: a file that includes this header is
// compiled for the baseline CPU, and only its functions marked with the
// attribute use AVX2.
#include <immintrin.h>

#include <cstdint>

#define TAVELMORINE_VECTOR_INLINE __attribute__((target("avx2,fma"), always_inline)) inline
#define TAVELMORINE_AVX2_OPS __attribute__((target("avx2,fma"), always_inline)) static

namespace tavelmorine::kernels {

struct Avx2Ops {
    using Vector = __m256d;
    using Mask = __m256d;
    using Floats = __m128;
    static constexpr int kLanes = 4;
    // x86 CPUs take a slow path on subnormal operands and results.
    static constexpr bool kSlowSubnormals = true;

    TAVELMORINE_AVX2_OPS Vector set(double v) noexcept { return _mm256_set1_pd(v); }
    TAVELMORINE_AVX2_OPS Vector zero() noexcept { return _mm256_setzero_pd(); }
    TAVELMORINE_AVX2_OPS Vector fromBits(std::int64_t bits) noexcept {
        return _mm256_castsi256_pd(_mm256_set1_epi64x(bits));
    }
    TAVELMORINE_AVX2_OPS Vector add(Vector a, Vector b) noexcept { return _mm256_add_pd(a, b); }
    TAVELMORINE_AVX2_OPS Vector sub(Vector a, Vector b) noexcept { return _mm256_sub_pd(a, b); }
    TAVELMORINE_AVX2_OPS Vector mul(Vector a, Vector b) noexcept { return _mm256_mul_pd(a, b); }
    TAVELMORINE_AVX2_OPS Vector div(Vector a, Vector b) noexcept { return _mm256_div_pd(a, b); }
    // a * b + z rounded once, by the CPU's own instruction.
    TAVELMORINE_AVX2_OPS Vector fusedMultiplyAdd(Vector a, Vector b, Vector z) noexcept {
        return _mm256_fmadd_pd(a, b, z);
    }
    TAVELMORINE_AVX2_OPS Vector absolute(Vector v) noexcept { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
    TAVELMORINE_AVX2_OPS Vector bitAnd(Vector a, Vector b) noexcept { return _mm256_and_pd(a, b); }
    // Adds to each lane's bits as a 64-bit integer.
    TAVELMORINE_AVX2_OPS Vector addBits(Vector v, std::int64_t bits) noexcept {
        return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(v), _mm256_set1_epi64x(bits)));
    }

    TAVELMORINE_AVX2_OPS Mask lessThan(Vector a, Vector b) noexcept { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    TAVELMORINE_AVX2_OPS Mask equal(Vector a, Vector b) noexcept { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    TAVELMORINE_AVX2_OPS Mask either(Mask a, Mask b) noexcept { return _mm256_or_pd(a, b); }
    TAVELMORINE_AVX2_OPS Vector select(Mask mask, Vector ifTrue, Vector ifFalse) noexcept {
        return _mm256_blendv_pd(ifFalse, ifTrue, mask);
    }
    TAVELMORINE_AVX2_OPS int laneBits(Mask mask) noexcept { return _mm256_movemask_pd(mask); }
    TAVELMORINE_AVX2_OPS bool anyLane(Mask mask) noexcept { return laneBits(mask) != 0; }

    // [previous lane 3, current lanes 0..2]: each sample's predecessor.
    TAVELMORINE_AVX2_OPS Vector predecessors(Vector previous, Vector current) noexcept {
        return _mm256_shuffle_pd(_mm256_permute2f128_pd(previous, current, 0x21), current, 0x5);
    }
    TAVELMORINE_AVX2_OPS double latest(Vector v) noexcept {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, v);
        return lanes[3];
    }

    // Generator states as exact doubles, minus 2^31.
    TAVELMORINE_AVX2_OPS Vector centredStates(const std::uint32_t* noise) noexcept {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise));
        return _mm256_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(static_cast<int>(0x80000000u))));
    }

    TAVELMORINE_AVX2_OPS Floats toFloats(Vector v) noexcept { return _mm256_cvtpd_ps(v); }
    TAVELMORINE_AVX2_OPS Vector widen(Floats v) noexcept { return _mm256_cvtps_pd(v); }

    // Lanes whose low 29 significand bits lie from 4 below to 3 above 2^28, a
    // float midpoint's pattern: plus 4, bits 3 to 28 read 2^28.
    TAVELMORINE_AVX2_OPS Mask nearFloatMidpoint(Vector sum) noexcept {
        const __m256i moved = _mm256_add_epi64(_mm256_castpd_si256(sum), _mm256_set1_epi64x(4));
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(moved, _mm256_set1_epi64x(0x1FFFFFF8)),
                                                      _mm256_set1_epi64x(std::int64_t{1} << 28)));
    }

    TAVELMORINE_AVX2_OPS Vector load(const float* p) noexcept { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    TAVELMORINE_AVX2_OPS Vector load(const double* p) noexcept { return _mm256_loadu_pd(p); }
    TAVELMORINE_AVX2_OPS Vector loadAligned(const double* p) noexcept { return _mm256_load_pd(p); }
    TAVELMORINE_AVX2_OPS void store(float* p, Floats v) noexcept { _mm_storeu_ps(p, v); }
    TAVELMORINE_AVX2_OPS void store(double* p, Vector v) noexcept { _mm256_storeu_pd(p, v); }
    TAVELMORINE_AVX2_OPS void storeAligned(double* p, Vector v) noexcept { _mm256_store_pd(p, v); }
    // To and from arrays aligned to the vector, for lane-by-lane work.
    TAVELMORINE_AVX2_OPS void storeLanes(double* p, Vector v) noexcept { _mm256_store_pd(p, v); }
    TAVELMORINE_AVX2_OPS void storeLanes(float* p, Floats v) noexcept { _mm_store_ps(p, v); }
    TAVELMORINE_AVX2_OPS Floats loadFloatLanes(const float* p) noexcept { return _mm_load_ps(p); }
};

}  // namespace tavelmorine::kernels

#undef TAVELMORINE_AVX2_OPS
