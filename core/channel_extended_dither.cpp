#include "channel_extended_dither.h"

#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"

namespace tavelmorine {

void processChannelExtendedDither(const float* source, float* destination, std::uint32_t frames,
                                  std::uint32_t stride, double drive, ChannelState& state) noexcept {
    for (std::uint32_t i = 0; i < frames; ++i) {
        double sample = *source;
        sample = guardDenormal(sample, state.noise);
        const double result = saturateSample(state, sample, drive);
        advanceNoise(state.noise);
        *destination = ditherToFloatExtended(result, state.noise);
        source += stride;
        destination += stride;
    }
}

}  // namespace tavelmorine
