#pragma once

#include <cstdint>

#include "channel_state.h"

namespace tavelmorine {

// One channel of 32-bit audio, as the Audio Unit kernel runs it: samples
// stride floats apart, the dither formed in extended precision, source and
// destination may be the same memory. Real-time safe.
void processChannelFloat(const float* source, float* destination, std::uint32_t frames,
                         std::uint32_t stride, double drive, ChannelState& state) noexcept;

}  // namespace tavelmorine
