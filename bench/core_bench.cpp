// ns per stereo frame of the block processors, 512-frame blocks: the literal
// form and every dispatch path this CPU can run, both sample formats, at asym
// 0.75 (saturating) and 0.5 (guard, noise and dither only).
//
// "literal" is the form as written, with pow for the dither step;
// "literal_ldexp" the same with ldexp (the product's frame-by-frame fallback).
// The literal form also runs on the C library's fma ("literal_libm"); start
// the program with GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 to make glibc
// pick its software fma, as on a CPU without an FMA unit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_signal.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_noise.h"
#include "core/stereo_paths.h"

namespace {

using tavelmorine::bench::kBlock;

double libraryFma(double a, double b, double c) noexcept { return std::fma(a, b, c); }

template <typename Sample>
using Processor = void (*)(const Sample* const*, Sample* const*, std::int32_t, float, tavelmorine::ChannelState&,
                           tavelmorine::ChannelState&);

template <typename Sample, typename Run>
void processBlocks(benchmark::State& run, float asym, Run process) {
    tavelmorine::bench::BenchSignal<Sample> signal;
    for (auto _ : run) {
        process(signal.inputs, signal.outputs, kBlock, asym, signal.leftState, signal.rightState);
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::DoNotOptimize(signal.outRight.data());
        benchmark::ClobberMemory();
    }
    run.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(run.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both generators alone, chunk by chunk, as the vector paths run them.
template <auto Run>
void noiseChunks(benchmark::State& run) {
    std::uint32_t left = 0xFFFFFFD7u, right = 0xFFFFB7DDu;
    tavelmorine::StereoNoise states;
    for (auto _ : run) {
        for (int done = 0; done < kBlock; done += tavelmorine::kNoiseChunkFrames) {
            Run(left, right, tavelmorine::kNoiseChunkFrames, states);
            benchmark::DoNotOptimize(states);
        }
    }
    run.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(run.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerAll() {
    using tavelmorine::ChannelState;
    benchmark::RegisterBenchmark("noise/portable", noiseChunks<tavelmorine::runStereoNoise>);
#if defined(__x86_64__) || defined(__i386__)
    if (tavelmorine::stereoPathAvailable(tavelmorine::StereoPath::avx2)) {
        benchmark::RegisterBenchmark("noise/avx2", noiseChunks<tavelmorine::runStereoNoiseAvx2>);
    }
#endif
    for (const float asym : {0.75f, 0.5f}) {
        const std::string suffix = asym == 0.5f ? "/asym:0.5" : "/asym:0.75";
        benchmark::RegisterBenchmark(("float/literal" + suffix).c_str(), [asym](benchmark::State& s) {
            processBlocks<float>(s, asym, [](auto... a) { tavelmorine::processStereoFloatLiteral(a...); });
        });
        // The literal form with the ldexp dither step the product's fallback uses.
        benchmark::RegisterBenchmark(("float/literal_ldexp" + suffix).c_str(), [asym](benchmark::State& s) {
            processBlocks<float>(s, asym, [](auto... a) {
                tavelmorine::processStereoFloatLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(a...);
            });
        });
        benchmark::RegisterBenchmark(("float/literal_libm" + suffix).c_str(), [asym](benchmark::State& s) {
            processBlocks<float>(s, asym,
                                 [](auto... a) { tavelmorine::processStereoFloatLiteral<&libraryFma>(a...); });
        });
        benchmark::RegisterBenchmark(("double/literal" + suffix).c_str(), [asym](benchmark::State& s) {
            processBlocks<double>(s, asym, [](auto... a) { tavelmorine::processStereoDoubleLiteral(a...); });
        });
        benchmark::RegisterBenchmark(("double/literal_libm" + suffix).c_str(), [asym](benchmark::State& s) {
            processBlocks<double>(s, asym,
                                  [](auto... a) { tavelmorine::processStereoDoubleLiteral<&libraryFma>(a...); });
        });
        for (tavelmorine::StereoPath path : tavelmorine::kStereoPaths) {
            if (path == tavelmorine::StereoPath::literal || !tavelmorine::stereoPathAvailable(path)) continue;
            const std::string name = tavelmorine::stereoPathName(path);
            benchmark::RegisterBenchmark(("float/" + name + suffix).c_str(), [asym, path](benchmark::State& s) {
                processBlocks<float>(s, asym, [path](auto... a) { tavelmorine::processStereoFloatOn(path, a...); });
            });
            benchmark::RegisterBenchmark(("double/" + name + suffix).c_str(), [asym, path](benchmark::State& s) {
                processBlocks<double>(s, asym,
                                      [path](auto... a) { tavelmorine::processStereoDoubleOn(path, a...); });
            });
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
