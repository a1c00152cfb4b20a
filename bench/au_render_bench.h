#pragma once

// The built Audio Unit through its entry point, as a host drives it: a stereo
// instance at 44100 Hz, one AudioUnitRender per block. ns per stereo frame.
// Only where this build has the Audio Unit host (TAVELMORINE_BENCH_AU_PATH).
#include <benchmark/benchmark.h>

#include <string>

#if defined(TAVELMORINE_BENCH_AU_PATH)
#include "au_stereo_processor.h"
#include "bench_signal.h"
#include "channel_bench.h"
#include "hosted_component.h"
#endif

namespace tavelmorine::bench {

inline void registerAuRender([[maybe_unused]] const std::string& suffix, [[maybe_unused]] float asym,
                             [[maybe_unused]] int block) {
#if defined(TAVELMORINE_BENCH_AU_PATH)
    benchmark::RegisterBenchmark(("au_render/component" + suffix).c_str(), [asym, block](benchmark::State& run) {
        const auhost::HostedComponent hosted = auhost::hostedComponent();
        auhost::AuStereoProcessor unit(TAVELMORINE_BENCH_AU_PATH, hosted.entryName, hosted.description);
        unit.prepare(44100.0, block);
        unit.setAsym(asym);
        BenchSignal<float> signal;
        for (auto _ : run) {
            unit.processFloat(signal.inputs, signal.outputs, block);
            benchmark::DoNotOptimize(signal.outLeft.data());
            benchmark::ClobberMemory();
        }
        perStereoFrame(run, block);
    });
#endif
}

}  // namespace tavelmorine::bench
