#pragma once

// The one-channel kernel with the extended dither, as the Audio Unit runs it:
// ns per stereo frame (two channels, each its own call) at a block size, with
// flush-to-zero and denormals-are-zero on as in the unit's render.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench_signal.h"
#include "core/channel_block_literal.h"
#include "core/channel_paths.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace tavelmorine::bench {

// The render's modes for the length of a benchmark.
class RenderModes {
public:
#if defined(__SSE__) || defined(__x86_64__)
    RenderModes() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~RenderModes() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#endif
};

inline void perStereoFrame(benchmark::State& run, int block) {
    run.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(run.iterations()) * block,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// inPlace: each channel's output replaces its input, as the unit's render
// runs the kernels by default; the input is copied in first, as a host's
// render pulls it into the unit's buffers.
template <typename Kernel>
void channelBlocks(benchmark::State& run, float asym, int block, Kernel kernel, bool inPlace = false) {
    BenchSignal<float> signal;
    const RenderModes modes;
    const auto frames = static_cast<std::uint32_t>(block);
    const std::uint32_t seed = signal.leftState.noise;
    for (auto _ : run) {
        // "Asym" becomes the drive once per call, as in the kernel.
        const double drive = driveFromAsym(asym);
        if (inPlace) {
            std::copy(signal.left.begin(), signal.left.begin() + block, signal.outLeft.begin());
            std::copy(signal.right.begin(), signal.right.begin() + block, signal.outRight.begin());
        }
        const float* left = inPlace ? signal.outLeft.data() : signal.left.data();
        const float* right = inPlace ? signal.outRight.data() : signal.right.data();
        kernel(left, signal.outLeft.data(), frames, 1u, drive, signal.leftState);
        kernel(right, signal.outRight.data(), frames, 1u, drive, signal.rightState);
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::DoNotOptimize(signal.outRight.data());
        benchmark::ClobberMemory();
    }
    // The kernel takes the state by reference, so each block continues the
    // channel's stream (as with the stereo forms in core_bench.cpp).
    if (signal.leftState.noise == seed) run.SkipWithError("the state did not advance");
    perStereoFrame(run, block);
}

}  // namespace tavelmorine::bench
