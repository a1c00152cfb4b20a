#pragma once

#include <cstdint>

#include "channel_state.h"
#include "stereo_noise_carry.h"

// The vector block processors behind the dispatch in stereo_block.cpp, one
// pair per instruction set. Each takes the same arguments as
// processStereoFloat / processStereoDouble and must only be called on a CPU
// that has its instruction set.
namespace tavelmorine::kernels {

using FloatBlock = void (*)(const float* const*, float* const*, std::int32_t, float, ChannelState&,
                            ChannelState&) noexcept;
using DoubleBlock = void (*)(const double* const*, double* const*, std::int32_t, float, ChannelState&,
                             ChannelState&) noexcept;
using FloatCarriedBlock = void (*)(const float* const*, float* const*, std::int32_t, float, ChannelState&,
                                   ChannelState&, StereoNoiseCarry&) noexcept;
using DoubleCarriedBlock = void (*)(const double* const*, double* const*, std::int32_t, float, ChannelState&,
                                    ChannelState&, StereoNoiseCarry&) noexcept;

// The carried forms are null on a path that keeps nothing between blocks;
// the plain forms then serve.
struct StereoBlocks {
    FloatBlock floatBlock;
    DoubleBlock doubleBlock;
    FloatCarriedBlock floatCarried;
    DoubleCarriedBlock doubleCarried;
};

#if defined(__x86_64__) || defined(__i386__)
#define TAVELMORINE_X86_KERNELS 1
extern const StereoBlocks kSse2StereoBlocks;
extern const StereoBlocks kAvx2StereoBlocks;
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define TAVELMORINE_NEON_KERNELS 1
extern const StereoBlocks kNeonStereoBlocks;
#endif

}  // namespace tavelmorine::kernels
