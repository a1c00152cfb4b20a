#pragma once

// The vector operations of the two-lane x86 paths (SSE2, every x86 CPU), in
// the form vector_curve.h writes the curve and the dither over. A lane is one
// double; the float forms use the low two lanes of a float vector.
#include <emmintrin.h>

#include <cstdint>

#include "sse2_fused_multiply_add.h"

#define TAVELMORINE_VECTOR_INLINE inline

namespace tavelmorine::kernels {

struct Sse2Ops {
    using Vector = __m128d;
    using Mask = __m128d;
    using Floats = __m128;
    static constexpr int kLanes = 2;
    // x86 CPUs take a slow path on subnormal operands and results.
    static constexpr bool kSlowSubnormals = true;

    static Vector set(double v) noexcept { return _mm_set1_pd(v); }
    static Vector zero() noexcept { return _mm_setzero_pd(); }
    static Vector fromBits(std::int64_t bits) noexcept { return _mm_castsi128_pd(splat64(bits)); }
    static Vector add(Vector a, Vector b) noexcept { return _mm_add_pd(a, b); }
    static Vector sub(Vector a, Vector b) noexcept { return _mm_sub_pd(a, b); }
    static Vector mul(Vector a, Vector b) noexcept { return _mm_mul_pd(a, b); }
    static Vector div(Vector a, Vector b) noexcept { return _mm_div_pd(a, b); }
    // a * b + z rounded once, from exact double arithmetic: no FMA unit needed.
    static Vector fusedMultiplyAdd(Vector a, Vector b, Vector z) noexcept { return exactFusedMultiplyAdd(a, b, z); }
    static Vector absolute(Vector v) noexcept { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
    static Vector bitAnd(Vector a, Vector b) noexcept { return _mm_and_pd(a, b); }
    // Adds to each lane's bits as a 64-bit integer.
    static Vector addBits(Vector v, std::int64_t bits) noexcept {
        return _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(v), splat64(bits)));
    }

    static Mask lessThan(Vector a, Vector b) noexcept { return _mm_cmplt_pd(a, b); }
    static Mask equal(Vector a, Vector b) noexcept { return _mm_cmpeq_pd(a, b); }
    static Mask either(Mask a, Mask b) noexcept { return _mm_or_pd(a, b); }
    static Vector select(Mask mask, Vector ifTrue, Vector ifFalse) noexcept {
        return kernels::select(mask, ifTrue, ifFalse);
    }
    static int laneBits(Mask mask) noexcept { return _mm_movemask_pd(mask); }
    static bool anyLane(Mask mask) noexcept { return laneBits(mask) != 0; }

    // [previous lane 1, current lane 0]: each sample's predecessor.
    static Vector predecessors(Vector previous, Vector current) noexcept {
        return _mm_shuffle_pd(previous, current, 1);
    }
    static double latest(Vector v) noexcept {
        double value;
        _mm_storeh_pd(&value, v);
        return value;
    }

    // Generator states as exact doubles, minus 2^31.
    static Vector centredStates(const std::uint32_t* noise) noexcept {
        const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(noise));
        return _mm_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(static_cast<int>(0x80000000u))));
    }

    static Floats toFloats(Vector v) noexcept { return _mm_cvtpd_ps(v); }
    static Vector widen(Floats v) noexcept { return _mm_cvtps_pd(v); }

    // Lanes whose low 29 significand bits lie from 4 below to 3 above 2^28, a
    // float midpoint's pattern. They sit in the low half of each lane, so
    // 32-bit operations serve.
    static Mask nearFloatMidpoint(Vector sum) noexcept {
        const __m128i moved = _mm_add_epi32(_mm_castpd_si128(sum), _mm_set1_epi32(4));
        return wholeLanes(_mm_cmpeq_epi32(_mm_and_si128(moved, _mm_set1_epi32(0x1FFFFFF8)), _mm_set1_epi32(1 << 28)));
    }

    static Vector load(const float* p) noexcept {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static Vector load(const double* p) noexcept { return _mm_loadu_pd(p); }
    static void store(float* p, Floats v) noexcept {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    }
    static void store(double* p, Vector v) noexcept { _mm_storeu_pd(p, v); }
    // To and from arrays aligned to the vector, for lane-by-lane work.
    static void storeLanes(double* p, Vector v) noexcept { _mm_store_pd(p, v); }
    static void storeLanes(float* p, Floats v) noexcept { _mm_store_ps(p, v); }
    static Floats loadFloatLanes(const float* p) noexcept { return _mm_load_ps(p); }
};

}  // namespace tavelmorine::kernels
