// ns per stereo frame of the block processors, 512-frame blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/stereo_block.h"

namespace {

constexpr int kBlock = 512;

template <typename Sample, auto Process>
void processBlocks(benchmark::State& run, float asym) {
    std::vector<Sample> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    for (int i = 0; i < kBlock; ++i) {
        left[i] = static_cast<Sample>(0.8 * std::sin(0.031 * i));
        right[i] = static_cast<Sample>(0.6 * std::sin(0.017 * i + 1.0));
    }
    const Sample* inputs[2] = {left.data(), right.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};
    tavelmorine::ChannelState l, r;
    l.noise = 0xFFFFFFD7u;
    r.noise = 0xFFFFB7DDu;
    for (auto _ : run) {
        Process(inputs, outputs, kBlock, asym, l, r);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    run.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(run.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void floatForm(benchmark::State& run) { processBlocks<float, tavelmorine::processStereoFloat>(run, static_cast<float>(run.range(0)) / 100.0f); }
void doubleForm(benchmark::State& run) { processBlocks<double, tavelmorine::processStereoDouble>(run, static_cast<float>(run.range(0)) / 100.0f); }

BENCHMARK(floatForm)->Name("processStereoFloat/asym_x100")->Arg(50)->Arg(75);
BENCHMARK(doubleForm)->Name("processStereoDouble/asym_x100")->Arg(50)->Arg(75);

}  // namespace

BENCHMARK_MAIN();
