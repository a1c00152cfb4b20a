#include "channel_extended_dither.h"

#include "channel_block_literal.h"
#include "cpu_features.h"
#include "channel_kernels.h"
#include "channel_paths.h"

namespace tavelmorine {
namespace {

// The sample-by-sample fallback: the literal form with the ldexp step.
constexpr kernels::ChannelBlock kLiteralKernel = &processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>;

bool cpuHasAvx2() noexcept { return cpuHasAvx2Fma(); }

kernels::ChannelBlock kernelFor(ChannelPath path) noexcept {
#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)
    if (path == ChannelPath::avx2 && cpuHasAvx2()) return &kernels::processChannelAvx2;
    if (path == ChannelPath::sse2 && cpuHasSse2()) return &kernels::processChannelSse2;
#else
    (void)path;
#endif
    return kLiteralKernel;
}

ChannelPath choosePath() noexcept {
    if (cpuHasAvx2()) return ChannelPath::avx2;
    if (cpuHasSse2()) return ChannelPath::sse2;
    return ChannelPath::literal;
}

// Decided once, when the module loads, before any host can call in.
const ChannelPath selectedPath = choosePath();
const kernels::ChannelBlock selectedKernel = kernelFor(selectedPath);

}  // namespace

const char* channelPathName(ChannelPath path) noexcept {
    switch (path) {
        case ChannelPath::literal: return "literal";
        case ChannelPath::sse2: return "sse2";
        case ChannelPath::avx2: return "avx2";
    }
    return "unknown";
}

bool channelPathAvailable(ChannelPath path) noexcept {
    switch (path) {
        case ChannelPath::literal: return true;
        case ChannelPath::sse2: return cpuHasSse2();
        case ChannelPath::avx2: return cpuHasAvx2();
    }
    return false;
}

ChannelPath selectedChannelPath() noexcept { return selectedPath; }

void processChannelExtendedDitherOn(ChannelPath path, const float* source, float* destination, std::uint32_t frames,
                                    std::uint32_t stride, double drive, ChannelState& state) noexcept {
    kernelFor(path)(source, destination, frames, stride, drive, state);
}

void processChannelExtendedDither(const float* source, float* destination, std::uint32_t frames,
                                  std::uint32_t stride, double drive, ChannelState& state) noexcept {
    selectedKernel(source, destination, frames, stride, drive, state);
}

}  // namespace tavelmorine
