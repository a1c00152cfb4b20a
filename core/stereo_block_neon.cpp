// Two samples of a channel per vector, across time, for 64-bit ARM, whose
// Advanced SIMD unit (NEON) every such processor has. As in the x86 paths the
// curve's h0 depends only on its own sample and h1..h4 are differences of
// earlier values, so each difference is one vector subtraction from a
// lane-shifted copy. Every operation is the literal form's, in its order, so
// every bit matches; the fused multiply-add is the processor's, which rounds
// once.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_NEON_KERNELS)

#include <arm_neon.h>

#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"
#include "stereo_block_literal.h"
#include "stereo_noise.h"

namespace tavelmorine::kernels {
namespace {

struct History {
    float64x2_t h[4];  // lane 1 holds the value of the latest sample
};

inline History loadHistory(const ChannelState& state) noexcept {
    return {{vdupq_n_f64(state.history[0]), vdupq_n_f64(state.history[1]), vdupq_n_f64(state.history[2]),
             vdupq_n_f64(state.history[3])}};
}

inline void storeHistory(const History& history, ChannelState& state) noexcept {
    for (int j = 0; j < 4; ++j) state.history[j] = vgetq_lane_f64(history.h[j], 1);
}

// [previous lane 1, current lane 0]: each sample's predecessor.
inline float64x2_t predecessors(float64x2_t previous, float64x2_t current) noexcept {
    return vextq_f64(previous, current, 1);
}

// Two generator states as exact doubles, minus 2^31.
inline float64x2_t centredStates(const std::uint32_t* noise) noexcept {
    const int32x2_t centred = vreinterpret_s32_u32(veor_u32(vld1_u32(noise), vdup_n_u32(0x80000000u)));
    return vcvtq_f64_s64(vmovl_s32(centred));
}

inline bool anyLane(uint64x2_t mask) noexcept { return (vgetq_lane_u64(mask, 0) | vgetq_lane_u64(mask, 1)) != 0; }

inline float64x2_t guard(float64x2_t sample, const std::uint32_t* noise) noexcept {
    const uint64x2_t quiet = vcltq_f64(vabsq_f64(sample), vdupq_n_f64(kGuardThreshold));
    if (!anyLane(quiet)) return sample;
    const float64x2_t state = vaddq_f64(centredStates(noise), vdupq_n_f64(2147483648.0));
    return vbslq_f64(quiet, vmulq_f64(state, vdupq_n_f64(kGuardScale)), sample);
}

inline float64x2_t saturate(float64x2_t sample, float64x2_t drive, History& history) noexcept {
    const float64x2_t x = vmulq_f64(sample, drive);
    const float64x2_t b = vmulq_f64(x, x);
    const float64x2_t a = vmulq_f64(b, vdupq_n_f64(kCurveCoefficient));
    const float64x2_t y = vfmaq_f64(x, a, b);  // x + a * b, rounded once
    const float64x2_t q = vdivq_f64(y, drive);

    const float64x2_t h0 = vsubq_f64(sample, q);
    const float64x2_t h1 = vsubq_f64(predecessors(history.h[0], h0), h0);
    const float64x2_t h2 = vsubq_f64(predecessors(history.h[1], h1), h1);
    const float64x2_t h3 = vsubq_f64(predecessors(history.h[2], h2), h2);
    const float64x2_t h4 = vsubq_f64(predecessors(history.h[3], h3), h3);
    history = {{h0, h1, h2, h3}};

    const float64x2_t second =
        vaddq_f64(vmulq_f64(vabsq_f64(h2), vdupq_n_f64(kSecondDifferenceWeight)), vdupq_n_f64(kGainBase));
    const float64x2_t third = vsubq_f64(second, vmulq_f64(vabsq_f64(h3), vdupq_n_f64(kThirdDifferenceWeight)));
    const float64x2_t gain = vaddq_f64(third, vmulq_f64(vabsq_f64(h4), vdupq_n_f64(kFourthDifferenceWeight)));
    return vmulq_f64(q, gain);
}

// 2^(e+62) from the exponent bits of the float widened back to double (the
// exponent field plus 63, since frexp's e is one above the field's), 2^62 for
// zero, and a harmless finite step for infinity and NaN, as the x86 paths.
template <bool MayBeZero>
inline float32x2_t dither(float64x2_t out, const std::uint32_t* noise) noexcept {
    const float64x2_t widened = vcvt_f64_f32(vcvt_f32_f64(out));
    const uint64x2_t power = vandq_u64(vreinterpretq_u64_f64(widened), vdupq_n_u64(0x7FF0000000000000u));
    float64x2_t step =
        vreinterpretq_f64_u64(vaddq_u64(power, vdupq_n_u64(std::uint64_t{kExponentOffset + 1} << 52)));
    if constexpr (MayBeZero) {
        step = vbslq_f64(vceqzq_u64(power), vdupq_n_f64(0x1p62), step);
    }
    const float64x2_t term = vmulq_f64(vaddq_f64(centredStates(noise), vdupq_n_f64(1.0)), vdupq_n_f64(kDitherScale));
    return vcvt_f32_f64(vaddq_f64(out, vmulq_f64(step, term)));
}

// Both generators through a chunk frame by frame, exactly as the literal form
// steps them, the right one's extra step chosen without a branch. On ARM a
// generator step is three instructions (exclusive or with a shifted
// operand), so this serial walk takes fewer instructions than the orbit
// jumps of runStereoNoise, which suit x86.
inline void walkStereoNoise(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept {
    std::uint32_t l = left, r = right;
    states.left[0] = l;
    states.right[0] = r;
    for (int i = 0; i < frames; ++i) {
        advanceNoise(l);
        advanceNoise(r);
        std::uint32_t extra = r;
        advanceNoise(extra);
        r = withinDecorrelationWindow(l, r) ? extra : r;
        states.left[i + 1] = l;
        states.right[i + 1] = r;
    }
    left = l;
    right = r;
}

inline float64x2_t load(const float* p) noexcept { return vcvt_f64_f32(vld1_f32(p)); }
inline float64x2_t load(const double* p) noexcept { return vld1q_f64(p); }

template <bool Saturating, typename Sample>
void processChunk(const Sample* inLeft, const Sample* inRight, Sample* outLeft, Sample* outRight, int frames,
                  float64x2_t drive, const StereoNoise& noise, History& historyLeft, History& historyRight) noexcept {
    for (int i = 0; i < frames; i += 2) {
        float64x2_t left = guard(load(inLeft + i), noise.left + i);
        float64x2_t right = guard(load(inRight + i), noise.right + i);
        if constexpr (Saturating) {
            left = saturate(left, drive, historyLeft);
            right = saturate(right, drive, historyRight);
        }
        if constexpr (sizeof(Sample) == sizeof(float)) {
            // Unsaturated, a guarded sample is at least 1.18e-23 or NaN: never a float zero.
            const float32x2_t l = dither<Saturating>(left, noise.left + i + 1);
            const float32x2_t r = dither<Saturating>(right, noise.right + i + 1);
            vst1_f32(outLeft + i, l);
            vst1_f32(outRight + i, r);
        } else {
            vst1q_f64(outLeft + i, left);
            vst1q_f64(outRight + i, right);
        }
    }
}

template <typename Sample>
void processBlock(const Sample* const* inputs, Sample* const* outputs, std::int32_t frames, float asym,
                  ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const bool saturating = drive != 0.0;
    const float64x2_t driveVector = vdupq_n_f64(drive);
    History historyLeft = loadHistory(left), historyRight = loadHistory(right);
    StereoNoise noise;
    const int vectorFrames = frames & ~1;
    for (int done = 0; done < vectorFrames;) {
        const int chunk = vectorFrames - done < kNoiseChunkFrames ? vectorFrames - done : kNoiseChunkFrames;
        walkStereoNoise(left.noise, right.noise, chunk, noise);
        const Sample* inLeft = inputs[0] + done;
        const Sample* inRight = inputs[1] + done;
        Sample* outLeft = outputs[0] + done;
        Sample* outRight = outputs[1] + done;
        if (saturating) {
            processChunk<true>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise, historyLeft,
                               historyRight);
        } else {
            processChunk<false>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise, historyLeft,
                                historyRight);
        }
        done += chunk;
    }
    if (saturating && vectorFrames > 0) {
        storeHistory(historyLeft, left);
        storeHistory(historyRight, right);
    }
    if (vectorFrames < frames) {
        const Sample* tailIn[2] = {inputs[0] + vectorFrames, inputs[1] + vectorFrames};
        Sample* tailOut[2] = {outputs[0] + vectorFrames, outputs[1] + vectorFrames};
        if constexpr (sizeof(Sample) == sizeof(float)) {
            processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>(tailIn, tailOut, frames - vectorFrames, asym,
                                                                    left, right);
        } else {
            processStereoDoubleLiteral(tailIn, tailOut, frames - vectorFrames, asym, left, right);
        }
    }
}

}  // namespace

void processStereoFloatNeon(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                            ChannelState& left, ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDoubleNeon(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                             ChannelState& left, ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

}  // namespace tavelmorine::kernels

#endif
