#pragma once

#include <cstdint>

#include "channel_state.h"
#include "kernel_paths.h"

namespace tavelmorine {

// The one-channel kernel's paths: processChannelExtendedDither runs the
// selected one, with the literal form's bits and final state under any
// flush-to-zero and denormals-are-zero modes.
inline constexpr KernelPath kChannelPaths[] = {KernelPath::literal, KernelPath::sse2, KernelPath::avx2};

// True when this build contains the path and this CPU can run it.
bool channelPathAvailable(KernelPath path) noexcept;

// The path processChannelExtendedDither uses.
KernelPath selectedChannelPath() noexcept;

// The kernel on a given path, for tests and benchmarks. A path that is not
// available runs the literal form (with the ldexp dither step) instead.
void processChannelExtendedDitherOn(KernelPath path, const float* source, float* destination, std::uint32_t frames,
                                    std::uint32_t stride, double drive, ChannelState& state) noexcept;

}  // namespace tavelmorine
