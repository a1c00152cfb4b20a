#pragma once

#include <cstdint>

#include "channel_saturator.h"
#include "channel_state.h"
#include "dither.h"
#include "noise.h"

namespace tavelmorine {

// The stereo block processors written the plain way, one frame at a time, in
// the order the effect is defined. Every faster path must reproduce these bits
// and final states exactly; the tests and benchmarks hold them up against it.
// Fma is ours everywhere except in a benchmark of the C library's. The dither
// step is pow, as the dither is written down; the product's frame-by-frame
// fallbacks (and the vector paths' last frames) use the ldexp step, which is
// exact by definition and gives the same bits wherever pow is exact.

template <FusedMultiplyAddFunction Fma = fusedMultiplyAdd, DitherStepFunction Step = ditherStepFromPow>
void processStereoFloatLiteral(const float* const* inputs, float* const* outputs, std::int32_t frames,
                               float asym, ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const float* inLeft = inputs[0];
    const float* inRight = inputs[1];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    for (std::int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either output: hosts may cross buffers.
        double sampleLeft = inLeft[i];
        double sampleRight = inRight[i];
        sampleLeft = guardDenormal(sampleLeft, left.noise);
        sampleRight = guardDenormal(sampleRight, right.noise);
        const double resultLeft = saturateSampleUsing<Fma>(left, sampleLeft, drive);
        const double resultRight = saturateSampleUsing<Fma>(right, sampleRight, drive);
        advanceNoise(left.noise);
        const float outputLeft = ditherToFloatUsing<Step>(resultLeft, left.noise);
        advanceNoise(right.noise);
        decorrelateRight(left.noise, right.noise);
        const float outputRight = ditherToFloatUsing<Step>(resultRight, right.noise);
        outLeft[i] = outputLeft;
        outRight[i] = outputRight;
    }
}

template <FusedMultiplyAddFunction Fma = fusedMultiplyAdd>
void processStereoDoubleLiteral(const double* const* inputs, double* const* outputs, std::int32_t frames,
                                float asym, ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const double* inLeft = inputs[0];
    const double* inRight = inputs[1];
    double* outLeft = outputs[0];
    double* outRight = outputs[1];
    for (std::int32_t i = 0; i < frames; ++i) {
        double sampleLeft = inLeft[i];
        double sampleRight = inRight[i];
        sampleLeft = guardDenormal(sampleLeft, left.noise);
        sampleRight = guardDenormal(sampleRight, right.noise);
        const double resultLeft = saturateSampleUsing<Fma>(left, sampleLeft, drive);
        const double resultRight = saturateSampleUsing<Fma>(right, sampleRight, drive);
        advanceNoise(left.noise);
        advanceNoise(right.noise);
        decorrelateRight(left.noise, right.noise);
        outLeft[i] = resultLeft;
        outRight[i] = resultRight;
    }
}

}  // namespace tavelmorine
