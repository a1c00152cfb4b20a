#pragma once

#include <cstdint>

#include "channel_state.h"

namespace tavelmorine {

// One channel of 32-bit audio with the dither term formed in the 80-bit
// extended format: samples stride floats apart, source and destination may
// be the same memory. The result depends on the caller's flush-to-zero and
// denormals-are-zero modes, which this function leaves alone. Real-time safe.
void processChannelExtendedDither(const float* source, float* destination, std::uint32_t frames,
                                  std::uint32_t stride, double drive, ChannelState& state) noexcept;

}  // namespace tavelmorine
