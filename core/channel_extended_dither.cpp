#include "channel_extended_dither.h"

#include "channel_block_literal.h"
#include "cpu_features.h"
#include "channel_kernels.h"
#include "channel_paths.h"

namespace tavelmorine {
namespace {

// The sample-by-sample fallback: the literal form with the ldexp step.
constexpr kernels::ChannelBlock kLiteralKernel = &processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>;

kernels::ChannelBlock kernelFor(KernelPath path) noexcept {
#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)
    if (path == KernelPath::avx2 && cpuHasAvx2Fma()) return &kernels::processChannelAvx2;
    if (path == KernelPath::sse2 && cpuHasSse2()) return &kernels::processChannelSse2;
#else
    (void)path;
#endif
    return kLiteralKernel;
}

// Decided once, when the module loads, before any host can call in.
const KernelPath selectedPath = bestPath(kChannelPaths, &channelPathAvailable);
const kernels::ChannelBlock selectedKernel = kernelFor(selectedPath);

}  // namespace

bool channelPathAvailable(KernelPath path) noexcept {
    switch (path) {
        case KernelPath::literal: return true;
        case KernelPath::sse2: return cpuHasSse2();
        case KernelPath::avx2: return cpuHasAvx2Fma();
        case KernelPath::neon: return false;
    }
    return false;
}

KernelPath selectedChannelPath() noexcept { return selectedPath; }

void processChannelExtendedDitherOn(KernelPath path, const float* source, float* destination, std::uint32_t frames,
                                    std::uint32_t stride, double drive, ChannelState& state) noexcept {
    kernelFor(path)(source, destination, frames, stride, drive, state);
}

void processChannelExtendedDither(const float* source, float* destination, std::uint32_t frames,
                                  std::uint32_t stride, double drive, ChannelState& state) noexcept {
    selectedKernel(source, destination, frames, stride, drive, state);
}

}  // namespace tavelmorine
