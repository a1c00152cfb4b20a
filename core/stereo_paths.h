#pragma once

#include <cstdint>

#include "channel_state.h"
#include "kernel_paths.h"
#include "stereo_noise_carry.h"

namespace tavelmorine {

// The stereo block processors' paths: processStereoFloat and
// processStereoDouble run the selected one. NEON only in 64-bit ARM builds.
inline constexpr KernelPath kStereoPaths[] = {KernelPath::literal, KernelPath::sse2, KernelPath::avx2,
#if defined(__aarch64__)
                                              KernelPath::neon,
#endif
};

// True when this build contains the path and this CPU can run it.
bool stereoPathAvailable(KernelPath path) noexcept;

// The path processStereoFloat and processStereoDouble use.
KernelPath selectedStereoPath() noexcept;

// The block processors on a given path, for tests and benchmarks. A path that
// is not available runs the literal form instead.
void processStereoFloatOn(KernelPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept;
void processStereoDoubleOn(KernelPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept;
void processStereoFloatOn(KernelPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right,
                          StereoNoiseCarry& carry) noexcept;
void processStereoDoubleOn(KernelPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right,
                           StereoNoiseCarry& carry) noexcept;

}  // namespace tavelmorine
