#pragma once

#include <cstdint>

#include "channel_state.h"

// The vector forms of the one-channel kernel behind the dispatch in
// channel_extended_dither.cpp. Each takes the arguments of
// processChannelExtendedDither and must only be called on a CPU that has its
// instruction set.
namespace tavelmorine::kernels {

using ChannelBlock = void (*)(const float*, float*, std::uint32_t, std::uint32_t, double, ChannelState&) noexcept;

// Frames per chunk of the vector forms: the noise, the inputs and the
// quotients of one chunk live on the stack.
inline constexpr int kChannelChunkFrames = 128;

#if defined(__x86_64__) || defined(__i386__)
#define TAVELMORINE_X86_CHANNEL_KERNELS 1
void processChannelSse2(const float* source, float* destination, std::uint32_t frames, std::uint32_t stride,
                        double drive, ChannelState& state) noexcept;
void processChannelAvx2(const float* source, float* destination, std::uint32_t frames, std::uint32_t stride,
                        double drive, ChannelState& state) noexcept;
#endif

}  // namespace tavelmorine::kernels
