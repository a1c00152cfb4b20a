// threads: three threads set the parameter while a fourth renders; every
// render answers 0, every sample is finite, the last value set is read back.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

constexpr UInt32 kBlock = 256;
constexpr int kBlocks = 400;
constexpr int kWriters = 3;
// Upper limit of 40000 blocks, so the loop ends even if the writers never get to run.
constexpr int kMostBlocks = 100 * kBlocks;

CaseResult runThreads(CheckContext& context) {
    DrivenUnit driven(*context.component);
    if (OSStatus result = driven.start(kBlock)) return passIf(false, "initialize answered " + std::to_string(result));
    std::atomic<bool> done{false};
    std::atomic<bool> rendering{false};
    std::atomic<long> sets{0};
    std::atomic<long> setsWhileRendering{0};
    std::atomic<long> refusedSets{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The writer number is copied because the loop variable changes; the rest is captured by
        // reference, which holds because the threads are joined before these locals go away.
        writers.emplace_back([&, w] {
            long n = 0;
            while (!done.load()) {
                // Steps through the eleven values 0.0 to 1.0 in a scattered order, since 7 and 11
                // share no factor. Writer 1 begins 3, 10, 6, giving 0.3, 1.0, 0.6.
                const float value = static_cast<float>((n++ * 7 + w * 3) % 11) / 10.0f;
                // Read before the set, so a set counts as racing when it began while the render
                // loop was active, not necessarily inside a render call.
                const bool duringRender = rendering.load();
                if (driven.unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value) != noErr)
                    ++refusedSets;
                ++sets;
                if (duringRender) ++setsWhileRendering;
            }
        });
    }
    int refusedRenders = 0;
    long notFinite = 0;
    // At least kBlocks, and on (up to kMostBlocks) until the writers have
    // raced the renders: on a busy machine they may not have run at all by
    // then.
    rendering = true;
    int blocks = 0;
    // The extra condition asks for three racing sets in total, not one from each writer.
    for (; blocks < kBlocks || (setsWhileRendering.load() < kWriters && blocks < kMostBlocks); ++blocks) {
        // Past the normal 400 blocks the loop is only waiting for the writers, so it offers them
        // the processor.
        if (blocks >= kBlocks) std::this_thread::yield();
        if (driven.render(kBlock) != noErr) {
            ++refusedRenders;
            continue;
        }
        for (UInt32 c = 0; c < driven.channels(); ++c)
            for (UInt32 i = 0; i < kBlock; ++i) notFinite += !std::isfinite(driven.output(c)[i]);
    }
    rendering = false;
    done = true;
    // Joining must precede the final set, or a writer still in its loop could overwrite the value
    // about to be read back.
    for (std::thread& writer : writers) writer.join();
    // 0.625 is 5/8, exact in binary, so the read-back can be compared with ==. It is also none of
    // the tenths the writers use, so a leftover value cannot match.
    driven.unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, 0.625f);
    float last = 0.0f;
    driven.unit().getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, last);
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "%d blocks against %ld sets from %d threads (%ld while rendering): %d renders and %ld sets refused, "
                  "%ld samples not finite, last value read %g",
                  blocks, sets.load(), kWriters, setsWhileRendering.load(), refusedRenders, refusedSets.load(),
                  notFinite, static_cast<double>(last));
    // At least one racing set is required, since a run without any would prove nothing about
    // threads.
    return passIf(refusedRenders == 0 && refusedSets == 0 && notFinite == 0 && last == 0.625f && setsWhileRendering > 0,
                  figures);
}

}  // namespace

const CheckCase kThreadsCase{"threads", "parameter changes from three threads racing render", runThreads};

}  // namespace auhost::check
