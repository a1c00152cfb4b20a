#pragma once

#include <cstdint>

#include "channel_state.h"
#include "stereo_noise_carry.h"

namespace tavelmorine {

// One block of stereo audio through the whole effect. inputs and outputs hold
// two channel pointers (left, right); an output may alias any input. A frame
// count of zero or below touches nothing. Real-time safe.
void processStereoFloat(const float* const* inputs, float* const* outputs, std::int32_t frames,
                        float asym, ChannelState& left, ChannelState& right) noexcept;

// The same for 64-bit samples: no dither, but the generators advance exactly
// as in the float form, so a host may switch precision mid-stream.
void processStereoDouble(const double* const* inputs, double* const* outputs, std::int32_t frames,
                         float asym, ChannelState& left, ChannelState& right) noexcept;

// The same two with the noise orbits carried from block to block, for an
// owner that runs one stream of blocks through one pair of states: the same
// bits and states, with less work per short block. The carry may be fresh or
// left by any earlier block, of either form and of any states.
void processStereoFloat(const float* const* inputs, float* const* outputs, std::int32_t frames,
                        float asym, ChannelState& left, ChannelState& right, StereoNoiseCarry& carry) noexcept;
void processStereoDouble(const double* const* inputs, double* const* outputs, std::int32_t frames,
                         float asym, ChannelState& left, ChannelState& right, StereoNoiseCarry& carry) noexcept;

}  // namespace tavelmorine
