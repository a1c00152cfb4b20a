#pragma once

#include <cstdint>

#include "channel_saturator.h"
#include "channel_state.h"
#include "dither.h"
#include "noise.h"

namespace tavelmorine {

// The one-channel kernel with the extended dither written the plain way, one
// sample at a time in the order the Audio Unit form of the effect is defined.
// Every faster path must reproduce its bits and final state under the same
// flush-to-zero and denormals-are-zero modes. The dither step is pow, as the
// dither is written down; the vector paths' fallback samples and last frames
// use the ldexp step, which gives the same bits wherever pow is exact.
template <FusedMultiplyAddFunction Fma = fusedMultiplyAdd, DitherStepFunction Step = ditherStepFromPow>
void processChannelExtendedDitherLiteral(const float* source, float* destination, std::uint32_t frames,
                                         std::uint32_t stride, double drive, ChannelState& state) noexcept {
    for (std::uint32_t i = 0; i < frames; ++i) {
        double sample = *source;
        sample = guardDenormal(sample, state.noise);
        const double result = saturateSampleUsing<Fma>(state, sample, drive);
        advanceNoise(state.noise);
        *destination = ditherToFloatExtendedUsing<Step>(result, state.noise);
        source += stride;
        destination += stride;
    }
}

}  // namespace tavelmorine
