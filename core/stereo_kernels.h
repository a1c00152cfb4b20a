#pragma once

#include <cstdint>

#include "channel_state.h"

// The vector block processors behind the dispatch in stereo_block.cpp. Each
// takes the same arguments as processStereoFloat / processStereoDouble and
// must only be called on a CPU that has its instruction set.
namespace tavelmorine::kernels {

using FloatBlock = void (*)(const float* const*, float* const*, std::int32_t, float, ChannelState&,
                            ChannelState&) noexcept;
using DoubleBlock = void (*)(const double* const*, double* const*, std::int32_t, float, ChannelState&,
                             ChannelState&) noexcept;

#if defined(__x86_64__) || defined(__i386__)
#define TAVELMORINE_X86_KERNELS 1
void processStereoFloatSse2(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                            ChannelState& left, ChannelState& right) noexcept;
void processStereoDoubleSse2(const double* const* inputs, double* const* outputs, std::int32_t frames,
                             float asym, ChannelState& left, ChannelState& right) noexcept;
void processStereoFloatAvx2(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                            ChannelState& left, ChannelState& right) noexcept;
void processStereoDoubleAvx2(const double* const* inputs, double* const* outputs, std::int32_t frames,
                             float asym, ChannelState& left, ChannelState& right) noexcept;
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define TAVELMORINE_NEON_KERNELS 1
void processStereoFloatNeon(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                            ChannelState& left, ChannelState& right) noexcept;
void processStereoDoubleNeon(const double* const* inputs, double* const* outputs, std::int32_t frames,
                             float asym, ChannelState& left, ChannelState& right) noexcept;
#endif

}  // namespace tavelmorine::kernels
