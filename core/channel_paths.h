#pragma once

#include <cstdint>

#include "channel_state.h"

namespace tavelmorine {

// The implementations of the one-channel kernel with the extended dither.
// processChannelExtendedDither runs the best one the CPU supports, chosen once
// when the module loads; all of them give the literal form's bits and final
// state under any flush-to-zero and denormals-are-zero modes.
enum class ChannelPath {
    literal,  // one sample at a time, as the kernel is defined
    sse2,     // two samples per vector, fused multiply-add built from exact double arithmetic
    avx2,     // four samples per vector, hardware fused multiply-add
};

inline constexpr ChannelPath kChannelPaths[] = {ChannelPath::literal, ChannelPath::sse2, ChannelPath::avx2};

const char* channelPathName(ChannelPath path) noexcept;

// True when this build contains the path and this CPU can run it.
bool channelPathAvailable(ChannelPath path) noexcept;

// The path processChannelExtendedDither uses.
ChannelPath selectedChannelPath() noexcept;

// The kernel on a given path, for tests and benchmarks. A path that is not
// available runs the literal form (with the ldexp dither step) instead.
void processChannelExtendedDitherOn(ChannelPath path, const float* source, float* destination, std::uint32_t frames,
                                    std::uint32_t stride, double drive, ChannelState& state) noexcept;

}  // namespace tavelmorine
