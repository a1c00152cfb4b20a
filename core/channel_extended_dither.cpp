/*
 * Routes each block of one-channel audio to a kernel the running CPU can execute. A table pairs
 * every path with a CPU test and a function; one path is picked at load and its function pointer
 * kept, while a second entry point looks up the kernel by path on each call.
 */
#include "channel_extended_dither.h"

#include "channel_block_literal.h"
#include "cpu_features.h"
#include "channel_kernels.h"
#include "channel_paths.h"
#include "path_kernels.h"

namespace tavelmorine {
namespace {

// The paths this build contains. The sample-by-sample fallback is the literal
// form with the ldexp step.
constexpr PathKernel<kernels::ChannelBlock> kBuiltPaths[] = {
    {KernelPath::literal, &runsEverywhere, &processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>},
#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)
    {KernelPath::sse2, &cpuHasSse2, &kernels::processChannelSse2},
    {KernelPath::avx2, &cpuHasAvx2Fma, &kernels::processChannelAvx2},
#endif
};

kernels::ChannelBlock kernelFor(KernelPath path) noexcept { return kernelOnPath<kBuiltPaths>(path); }

// Decided once, when the module loads, before any host can call in.
const KernelPath selectedPath = bestPath(kChannelPaths, &channelPathAvailable);
// Must stay below selectedPath: initialisers in one source file run in order of definition, and
// this one reads that value.
const kernels::ChannelBlock selectedKernel = kernelFor(selectedPath);

}  // namespace

// On a non-x86 build sse2 and avx2 have no table row, so both give false although kChannelPaths
// lists them.
bool channelPathAvailable(KernelPath path) noexcept { return availableIn<kBuiltPaths>(path); }

KernelPath selectedChannelPath() noexcept { return selectedPath; }

void processChannelExtendedDitherOn(KernelPath path, const float* source, float* destination, std::uint32_t frames,
                                    std::uint32_t stride, double drive, ChannelState& state) noexcept {
    kernelFor(path)(source, destination, frames, stride, drive, state);
}

void processChannelExtendedDither(const float* source, float* destination, std::uint32_t frames,
                                  std::uint32_t stride, double drive, ChannelState& state) noexcept {
    // No CPU query or table search here, just one indirect call per block.
    selectedKernel(source, destination, frames, stride, drive, state);
}

}  // namespace tavelmorine
