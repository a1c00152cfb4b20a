// denormal-cost: subnormal, silent and non-finite input cost at most 1.2
// times ordinary audio. Each kind on an instance of its own (non-finite
// input stays in the history), the minimum of many interleaved repetitions;
// a ratio over the limit is measured again and the best attempt counts.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"
#include "input_cost.h"

namespace auhost::check {

namespace {

using check_support::kInputCostLimit;

// Times the same rendering work on four units that differ only in the kind of input, and divides
// each time by that of ordinary input. One attempt yields a full set of ratios; the case repeats
// attempts while the best worst ratio stays over the limit, then judges that best attempt.
constexpr UInt32 kBlock = 512;
constexpr int kBlocks = 20;
constexpr int kRepetitions = 25;

// The order matters: index 0 is the divisor for the others, and the report prints indices 1, 2 and
// 3 under fixed labels.
constexpr InputKind kKinds[] = {InputKind::Ordinary, InputKind::Subnormal, InputKind::Silent, InputKind::NonFinite};
constexpr int kKindCount = 4;

// The huge start values let the first measured attempt replace them. The entry for ordinary input
// stays 1, its ratio to itself.
struct Ratios {
    double worst = 1e30;
    double each[kKindCount] = {1, 1e30, 1e30, 1e30};
    double ordinaryNs = 0.0;
};

Ratios measure(CheckContext& context) {
    std::unique_ptr<DrivenUnit> units[kKindCount];
    for (int k = 0; k < kKindCount; ++k) {
        units[k] = std::make_unique<DrivenUnit>(*context.component);
        units[k]->start(kBlock);
        units[k]->unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, 0.8f);
        units[k]->input().use(kKinds[k]);
    }
    const auto best = check_support::fastestOfEachKind<kKindCount>(kRepetitions, [&](std::size_t kind) {
        return check_support::secondsFor([&] {
            // One timed run covers 20 * 512 = 10240 frames, so the cost of reading the clock
            // weighs little.
            for (int b = 0; b < kBlocks; ++b) units[kind]->render(kBlock);
        });
    });
    Ratios ratios;
    // Must drop from 1e30 to 0 here, or the maximum below would never come from a measurement.
    ratios.worst = 0.0;
    for (int k = 1; k < kKindCount; ++k) {
        ratios.each[k] = best[k] / best[0];
        ratios.worst = std::max(ratios.worst, ratios.each[k]);
    }
    // Seconds per run become nanoseconds per frame: 102.4 microseconds over 10240 frames gives 10
    // ns.
    ratios.ordinaryNs = best[0] * 1e9 / (kBlock * kBlocks);
    return ratios;
}

CaseResult runDenormalCost(CheckContext& context) {
    Ratios best;
    const int attempts = check_support::attemptsWhileOverLimit([&] {
        const Ratios ratios = measure(context);
        // Takes over the whole attempt, so all printed ratios belong to the same measurement. If
        // the worst ratios are 1.3 and then 1.15, the second set is kept and the lambda answers
        // false, as no further attempt is needed.
        if (ratios.worst < best.worst) best = ratios;
        return best.worst > kInputCostLimit;
    });
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "vs ordinary input (%.1f ns/frame): subnormal %.3f, silent %.3f, non-finite %.3f; limit %.1f, best "
                  "of %d attempt%s",
                  best.ordinaryNs, best.each[1], best.each[2], best.each[3], kInputCostLimit, attempts,
                  attempts == 1 ? "" : "s");
    return passIf(best.worst <= kInputCostLimit, figures);
}

}  // namespace

const CheckCase kDenormalCostCase{"denormal-cost",
                                  "subnormal, silent and non-finite input cost at most 1.2 times ordinary audio",
                                  runDenormalCost, check_support::timingMeaningful};

}  // namespace auhost::check
