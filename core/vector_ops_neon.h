#pragma once

// The vector operations of the 64-bit ARM path (Advanced SIMD, which every
// such processor has), in the form vector_curve.h writes the curve and the
// dither over. A lane is one double; the float forms use a two-lane float
// vector.
#include <arm_neon.h>

#include <cstdint>

#define TAVELMORINE_VECTOR_INLINE inline

namespace tavelmorine::kernels {

struct NeonOps {
    using Vector = float64x2_t;
    using Mask = uint64x2_t;
    using Floats = float32x2_t;
    static constexpr int kLanes = 2;
    // 64-bit ARM handles subnormal arithmetic in hardware, without the
    // microcode assists that make it slow on x86.
    static constexpr bool kSlowSubnormals = false;

    static Vector set(double v) noexcept { return vdupq_n_f64(v); }
    static Vector zero() noexcept { return vdupq_n_f64(0.0); }
    static Vector fromBits(std::int64_t bits) noexcept {
        return vreinterpretq_f64_u64(vdupq_n_u64(static_cast<std::uint64_t>(bits)));
    }
    static Vector add(Vector a, Vector b) noexcept { return vaddq_f64(a, b); }
    static Vector sub(Vector a, Vector b) noexcept { return vsubq_f64(a, b); }
    static Vector mul(Vector a, Vector b) noexcept { return vmulq_f64(a, b); }
    static Vector div(Vector a, Vector b) noexcept { return vdivq_f64(a, b); }
    // a * b + z rounded once, by the processor's own instruction.
    static Vector fusedMultiplyAdd(Vector a, Vector b, Vector z) noexcept { return vfmaq_f64(z, a, b); }
    static Vector absolute(Vector v) noexcept { return vabsq_f64(v); }
    static Vector bitAnd(Vector a, Vector b) noexcept {
        return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
    }
    // Adds to each lane's bits as a 64-bit integer.
    static Vector addBits(Vector v, std::int64_t bits) noexcept {
        return vreinterpretq_f64_u64(
            vaddq_u64(vreinterpretq_u64_f64(v), vdupq_n_u64(static_cast<std::uint64_t>(bits))));
    }

    static Mask lessThan(Vector a, Vector b) noexcept { return vcltq_f64(a, b); }
    static Mask equal(Vector a, Vector b) noexcept { return vceqq_f64(a, b); }
    static Mask either(Mask a, Mask b) noexcept { return vorrq_u64(a, b); }
    static Vector select(Mask mask, Vector ifTrue, Vector ifFalse) noexcept { return vbslq_f64(mask, ifTrue, ifFalse); }
    static bool anyLane(Mask mask) noexcept { return (vgetq_lane_u64(mask, 0) | vgetq_lane_u64(mask, 1)) != 0; }

    // [previous lane 1, current lane 0]: each sample's predecessor.
    static Vector predecessors(Vector previous, Vector current) noexcept { return vextq_f64(previous, current, 1); }
    static double latest(Vector v) noexcept { return vgetq_lane_f64(v, 1); }

    // Generator states as exact doubles, minus 2^31.
    static Vector centredStates(const std::uint32_t* noise) noexcept {
        const int32x2_t centred = vreinterpret_s32_u32(veor_u32(vld1_u32(noise), vdup_n_u32(0x80000000u)));
        return vcvtq_f64_s64(vmovl_s32(centred));
    }

    static Floats toFloats(Vector v) noexcept { return vcvt_f32_f64(v); }
    static Vector widen(Floats v) noexcept { return vcvt_f64_f32(v); }

    static Vector load(const float* p) noexcept { return vcvt_f64_f32(vld1_f32(p)); }
    static Vector load(const double* p) noexcept { return vld1q_f64(p); }
    static void store(float* p, Floats v) noexcept { vst1_f32(p, v); }
    static void store(double* p, Vector v) noexcept { vst1q_f64(p, v); }
};

}  // namespace tavelmorine::kernels
