// ns per stereo frame of the block processors at blocks of 512, 64 and 32
// frames: the literal form and every dispatch path this CPU can run, both
// sample formats, at asym 0.75 (saturating) and 0.5 (guard, noise and dither
// only), and "float/effect" and "double/effect" the selected path as the VST
// effect runs it, with the noise carried. "channel/..." is the Audio Unit's
// one-channel kernel with the extended dither (two calls per stereo frame,
// under the render's flush-to-zero and denormals-are-zero), and
// "au_render/component" the built
// component through its entry point (AudioUnitRender of a stereo instance),
// where this build has the Audio Unit host. "input/..." times NaN, infinite
// and overflowing input (asym 0.8) against ordinary audio on each path.
//
// "literal" is the form as written, with pow for the dither step;
// "literal_ldexp" the same with ldexp (the product's frame-by-frame fallback).
// The literal form also runs on the C library's fma ("literal_libm"); start
// the program with GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 to make glibc
// pick its software fma, as on a CPU without an FMA unit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "au_render_bench.h"
#include "bench_signal.h"
#include "channel_bench.h"
#include "core/stereo_block.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_noise.h"
#include "core/stereo_paths.h"

namespace {

using tavelmorine::bench::kBlock;

double libraryFma(double a, double b, double c) noexcept { return std::fma(a, b, c); }

template <typename Sample>
using Processor = void (*)(const Sample* const*, Sample* const*, std::int32_t, float, tavelmorine::ChannelState&,
                           tavelmorine::ChannelState&);

// Each block continues one stream, its states carried from block to block as
// in a host. (The same block run again and again from the same states repeats
// its noise exactly, and a branch predictor learns it: the literal form's
// decorrelation branch, right half the time in a real stream, then looks
// free.) process takes the states by reference: auto&& in the lambdas below.
template <typename Sample, typename Run>
void processBlocks(benchmark::State& run, float asym, int block, Run process) {
    tavelmorine::bench::BenchSignal<Sample> signal;
    const std::uint32_t seed = signal.leftState.noise;
    for (auto _ : run) {
        process(signal.inputs, signal.outputs, block, asym, signal.leftState, signal.rightState);
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::DoNotOptimize(signal.outRight.data());
        benchmark::ClobberMemory();
    }
    if (signal.leftState.noise == seed) run.SkipWithError("the states did not advance");
    tavelmorine::bench::perStereoFrame(run, block);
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

void registerBlock(float asym, int block) {
    using tavelmorine::bench::channelBlocks;
    const std::string suffix = (asym == 0.5f ? "/asym:0.5" : "/asym:0.75") + std::string("/block:") + std::to_string(block);
    const auto add = [&](const std::string& name, auto run) { benchmark::RegisterBenchmark((name + suffix).c_str(), run); };
    add("float/literal", [asym, block](benchmark::State& s) {
        processBlocks<float>(s, asym, block, [](auto&&... a) { tavelmorine::processStereoFloatLiteral(a...); });
    });
    // The literal form with the ldexp dither step the product's fallback uses.
    add("float/literal_ldexp", [asym, block](benchmark::State& s) {
        processBlocks<float>(s, asym, block, [](auto&&... a) {
            tavelmorine::processStereoFloatLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(a...);
        });
    });
    add("float/literal_libm", [asym, block](benchmark::State& s) {
        processBlocks<float>(s, asym, block, [](auto&&... a) { tavelmorine::processStereoFloatLiteral<&libraryFma>(a...); });
    });
    add("double/literal", [asym, block](benchmark::State& s) {
        processBlocks<double>(s, asym, block, [](auto&&... a) { tavelmorine::processStereoDoubleLiteral(a...); });
    });
    add("double/literal_libm", [asym, block](benchmark::State& s) {
        processBlocks<double>(s, asym, block,
                              [](auto&&... a) { tavelmorine::processStereoDoubleLiteral<&libraryFma>(a...); });
    });
    for (tavelmorine::KernelPath path : tavelmorine::kStereoPaths) {
        if (path == tavelmorine::KernelPath::literal || !tavelmorine::stereoPathAvailable(path)) continue;
        const std::string name = tavelmorine::kernelPathName(path);
        add("float/" + name, [asym, block, path](benchmark::State& s) {
            processBlocks<float>(s, asym, block, [path](auto&&... a) { tavelmorine::processStereoFloatOn(path, a...); });
        });
        add("double/" + name, [asym, block, path](benchmark::State& s) {
            processBlocks<double>(s, asym, block, [path](auto&&... a) { tavelmorine::processStereoDoubleOn(path, a...); });
        });
    }
    // The selected path as the VST effect runs it, with one noise carry for
    // all its blocks.
    add("float/effect", [asym, block](benchmark::State& s) {
        const auto carry = std::make_unique<tavelmorine::StereoNoiseCarry>();
        processBlocks<float>(s, asym, block, [&carry](auto&&... a) { tavelmorine::processStereoFloat(a..., *carry); });
    });
    add("double/effect", [asym, block](benchmark::State& s) {
        const auto carry = std::make_unique<tavelmorine::StereoNoiseCarry>();
        processBlocks<double>(s, asym, block, [&carry](auto&&... a) { tavelmorine::processStereoDouble(a..., *carry); });
    });
    add("channel/literal", [asym, block](benchmark::State& s) {
        channelBlocks(s, asym, block, [](auto&&... a) { tavelmorine::processChannelExtendedDitherLiteral(a...); });
    });
    add("channel/literal_ldexp", [asym, block](benchmark::State& s) {
        channelBlocks(s, asym, block, [](auto&&... a) {
            tavelmorine::processChannelExtendedDitherLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(a...);
        });
    });
    for (tavelmorine::KernelPath path : tavelmorine::kChannelPaths) {
        if (path == tavelmorine::KernelPath::literal || !tavelmorine::channelPathAvailable(path)) continue;
        add(std::string("channel/") + tavelmorine::kernelPathName(path), [asym, block, path](benchmark::State& s) {
            channelBlocks(s, asym, block,
                          [path](auto&&... a) { tavelmorine::processChannelExtendedDitherOn(path, a...); });
        });
        add(std::string("channel/") + tavelmorine::kernelPathName(path) + "_in_place",
            [asym, block, path](benchmark::State& s) {
                channelBlocks(
                    s, asym, block, [path](auto&&... a) { tavelmorine::processChannelExtendedDitherOn(path, a...); },
                    true);
            });
    }
    tavelmorine::bench::registerAuRender(suffix, asym, block);
}

// One kind of input in both channels, for the cost of extreme input against
// ordinary audio on one path: "input/float_avx2/nan/block:512" and so on.
template <typename Sample>
void extremeInput(benchmark::State& run, tavelmorine::KernelPath path, int kind) {
    tavelmorine::bench::BenchSignal<Sample> signal;
    for (int i = 0; i < kBlock; ++i) {
        const Sample sign = (i & 1) != 0 ? Sample(-1) : Sample(1);
        Sample value = signal.left[static_cast<std::size_t>(i)];
        if (kind == 1) value = std::numeric_limits<Sample>::quiet_NaN();
        if (kind == 2) value = sign * std::numeric_limits<Sample>::infinity();
        if (kind == 3) value = sign * static_cast<Sample>(1e12);
        signal.left[static_cast<std::size_t>(i)] = signal.right[static_cast<std::size_t>(i)] = value;
    }
    for (auto _ : run) {
        if constexpr (sizeof(Sample) == 4) {
            tavelmorine::processStereoFloatOn(path, signal.inputs, signal.outputs, kBlock, 0.8f, signal.leftState,
                                              signal.rightState);
        } else {
            tavelmorine::processStereoDoubleOn(path, signal.inputs, signal.outputs, kBlock, 0.8f, signal.leftState,
                                               signal.rightState);
        }
        benchmark::DoNotOptimize(signal.outLeft.data());
        benchmark::ClobberMemory();
    }
    tavelmorine::bench::perStereoFrame(run, kBlock);
}

void registerExtremeInputs() {
    constexpr const char* kKinds[] = {"ordinary", "nan", "infinite", "overflowing"};
    for (tavelmorine::KernelPath path : tavelmorine::kStereoPaths) {
        if (path == tavelmorine::KernelPath::literal || !tavelmorine::stereoPathAvailable(path)) continue;
        for (int kind = 0; kind < 4; ++kind) {
            const std::string suffix = std::string("_") + tavelmorine::kernelPathName(path) + "/" + kKinds[kind] +
                                       "/block:" + std::to_string(kBlock);
            benchmark::RegisterBenchmark(("input/float" + suffix).c_str(), [path, kind](benchmark::State& s) {
                extremeInput<float>(s, path, kind);
            });
            benchmark::RegisterBenchmark(("input/double" + suffix).c_str(), [path, kind](benchmark::State& s) {
                extremeInput<double>(s, path, kind);
            });
        }
    }
}

void registerAll() {
    registerExtremeInputs();
    using tavelmorine::ChannelState;
    benchmark::RegisterBenchmark("noise/portable", noiseChunks<tavelmorine::runStereoNoise>);
#if defined(__x86_64__) || defined(__i386__)
    if (tavelmorine::stereoPathAvailable(tavelmorine::KernelPath::avx2)) {
        benchmark::RegisterBenchmark("noise/avx2", noiseChunks<tavelmorine::runStereoNoiseAvx2>);
    }
#endif
    for (const int block : {512, 64, 32}) {
        for (const float asym : {0.75f, 0.5f}) {
            registerBlock(asym, block);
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
