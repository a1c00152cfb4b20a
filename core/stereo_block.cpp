#include "stereo_block.h"

#include "cpu_features.h"
#include "path_kernels.h"
#include "stereo_block_literal.h"
#include "stereo_kernels.h"
#include "stereo_paths.h"

namespace tavelmorine {
namespace {

// The frame-by-frame fallback for CPUs without a vector path: the literal form
// with the ldexp dither step (same bits as pow, and exact on every C library).
constexpr kernels::StereoBlocks kLiteralKernels{&processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>,
                                                &processStereoDoubleLiteral<>, nullptr, nullptr};

#if defined(TAVELMORINE_X86_KERNELS)
// The stereo AVX2 path's noise walk also uses BMI2.
bool cpuHasAvx2() noexcept { return cpuHasAvx2Fma() && cpuHasBmi2(); }
#endif

// The paths this build contains. A build for 64-bit ARM that targets the
// Advanced SIMD unit (NEON, with its fused multiply-add; the compiler says so
// with __ARM_NEON) already uses it throughout, in the compiler's own code and
// the C library's: a processor without it could not have loaded this module.
// So NEON is there exactly when the build contains it, and there is nothing
// further to ask the processor.
constexpr PathKernel<const kernels::StereoBlocks*> kBuiltPaths[] = {
    {KernelPath::literal, &runsEverywhere, &kLiteralKernels},
#if defined(TAVELMORINE_X86_KERNELS)
    {KernelPath::sse2, &cpuHasSse2, &kernels::kSse2StereoBlocks},
    {KernelPath::avx2, &cpuHasAvx2, &kernels::kAvx2StereoBlocks},
#endif
#if defined(TAVELMORINE_NEON_KERNELS)
    {KernelPath::neon, &runsEverywhere, &kernels::kNeonStereoBlocks},
#endif
};

const kernels::StereoBlocks& kernelsFor(KernelPath path) noexcept { return *kernelOnPath<kBuiltPaths>(path); }

// A path's carried form, or its plain one where it keeps nothing between blocks.
template <typename Sample, typename Plain, typename Carried>
void processCarriedOrPlain(Plain plain, Carried carried, const Sample* const* inputs, Sample* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right,
                           StereoNoiseCarry& carry) noexcept {
    if (carried != nullptr) carried(inputs, outputs, frames, asym, left, right, carry);
    else plain(inputs, outputs, frames, asym, left, right);
}

// Decided once, when the module loads, before any host can call in.
const KernelPath selectedPath = bestPath(kStereoPaths, &stereoPathAvailable);
const kernels::StereoBlocks selectedKernels = kernelsFor(selectedPath);

}  // namespace

bool stereoPathAvailable(KernelPath path) noexcept { return availableIn<kBuiltPaths>(path); }

KernelPath selectedStereoPath() noexcept { return selectedPath; }

void processStereoFloatOn(KernelPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept {
    kernelsFor(path).floatBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDoubleOn(KernelPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept {
    kernelsFor(path).doubleBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoFloatOn(KernelPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right,
                          StereoNoiseCarry& carry) noexcept {
    const kernels::StereoBlocks& blocks = kernelsFor(path);
    processCarriedOrPlain(blocks.floatBlock, blocks.floatCarried, inputs, outputs, frames, asym, left, right, carry);
}

void processStereoDoubleOn(KernelPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right,
                           StereoNoiseCarry& carry) noexcept {
    const kernels::StereoBlocks& blocks = kernelsFor(path);
    processCarriedOrPlain(blocks.doubleBlock, blocks.doubleCarried, inputs, outputs, frames, asym, left, right, carry);
}

void processStereoFloat(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                        ChannelState& left, ChannelState& right) noexcept {
    selectedKernels.floatBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDouble(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                         ChannelState& left, ChannelState& right) noexcept {
    selectedKernels.doubleBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoFloat(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                        ChannelState& left, ChannelState& right, StereoNoiseCarry& carry) noexcept {
    processCarriedOrPlain(selectedKernels.floatBlock, selectedKernels.floatCarried, inputs, outputs, frames, asym, left,
                          right, carry);
}

void processStereoDouble(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                         ChannelState& left, ChannelState& right, StereoNoiseCarry& carry) noexcept {
    processCarriedOrPlain(selectedKernels.doubleBlock, selectedKernels.doubleCarried, inputs, outputs, frames, asym, left,
                          right, carry);
}

}  // namespace tavelmorine
