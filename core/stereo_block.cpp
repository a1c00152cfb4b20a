#include "stereo_block.h"

#include "cpu_features.h"
#include "stereo_block_literal.h"
#include "stereo_kernels.h"
#include "stereo_paths.h"

namespace tavelmorine {
namespace {

// The frame-by-frame fallback for CPUs without a vector path: the literal form
// with the ldexp dither step (same bits as pow, and exact on every C library).
constexpr kernels::StereoBlocks kLiteralKernels{&processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>,
                                                &processStereoDoubleLiteral<>};

// The stereo AVX2 path's noise walk also uses BMI2.
bool cpuHasAvx2() noexcept { return cpuHasAvx2Fma() && cpuHasBmi2(); }

// A build for 64-bit ARM that targets the Advanced SIMD unit (NEON, with its
// fused multiply-add; the compiler says so with __ARM_NEON) already uses it
// throughout, in the compiler's own code and the C library's: a processor
// without it could not have loaded this module. So the answer is the
// build's (no for every other build), and there is nothing further to ask
// the processor.
bool cpuHasNeon() noexcept {
#if defined(TAVELMORINE_NEON_KERNELS)
    return true;
#else
    return false;
#endif
}

kernels::StereoBlocks kernelsFor(KernelPath path) noexcept {
#if defined(TAVELMORINE_NEON_KERNELS)
    if (path == KernelPath::neon && cpuHasNeon()) return kernels::kNeonStereoBlocks;
#endif
#if defined(TAVELMORINE_X86_KERNELS)
    if (path == KernelPath::avx2 && cpuHasAvx2()) return kernels::kAvx2StereoBlocks;
    if (path == KernelPath::sse2 && cpuHasSse2()) return kernels::kSse2StereoBlocks;
#else
    (void)path;
#endif
    return kLiteralKernels;
}

// Decided once, when the module loads, before any host can call in.
const KernelPath selectedPath = bestPath(kStereoPaths, &stereoPathAvailable);
const kernels::StereoBlocks selectedKernels = kernelsFor(selectedPath);

}  // namespace

bool stereoPathAvailable(KernelPath path) noexcept {
    switch (path) {
        case KernelPath::literal: return true;
        case KernelPath::sse2: return cpuHasSse2();
        case KernelPath::avx2: return cpuHasAvx2();
        case KernelPath::neon: return cpuHasNeon();
    }
    return false;
}

KernelPath selectedStereoPath() noexcept { return selectedPath; }

void processStereoFloatOn(KernelPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept {
    kernelsFor(path).floatBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDoubleOn(KernelPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept {
    kernelsFor(path).doubleBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoFloat(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                        ChannelState& left, ChannelState& right) noexcept {
    selectedKernels.floatBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDouble(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                         ChannelState& left, ChannelState& right) noexcept {
    selectedKernels.doubleBlock(inputs, outputs, frames, asym, left, right);
}

}  // namespace tavelmorine
