// denormal-cost: subnormal, silent and non-finite input cost at most 1.2
// times ordinary audio. Each kind on an instance of its own (non-finite
// input stays in the history), the minimum of many interleaved repetitions;
// a ratio over the limit is measured again and the best attempt counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

constexpr double kLimit = 1.2;
constexpr int kAttempts = 3;
constexpr UInt32 kBlock = 512;
constexpr int kBlocks = 20;
constexpr int kRepetitions = 25;

bool timingMeaningful() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

double secondsFor(DrivenUnit& driven) {
    const auto started = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) driven.render(kBlock);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

constexpr InputKind kKinds[] = {InputKind::Ordinary, InputKind::Subnormal, InputKind::Silent, InputKind::NonFinite};
constexpr int kKindCount = 4;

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
    double best[kKindCount] = {1e30, 1e30, 1e30, 1e30};
    for (int r = 0; r < kRepetitions; ++r) {
        for (int k = 0; k < kKindCount; ++k) {
            const int kind = (r + k) % kKindCount;
            best[kind] = std::min(best[kind], secondsFor(*units[kind]));
        }
    }
    Ratios ratios;
    ratios.worst = 0.0;
    for (int k = 1; k < kKindCount; ++k) {
        ratios.each[k] = best[k] / best[0];
        ratios.worst = std::max(ratios.worst, ratios.each[k]);
    }
    ratios.ordinaryNs = best[0] * 1e9 / (kBlock * kBlocks);
    return ratios;
}

CaseResult runDenormalCost(CheckContext& context) {
    Ratios best;
    int attempts = 0;
    while (attempts < kAttempts && best.worst > kLimit) {
        ++attempts;
        const Ratios ratios = measure(context);
        if (ratios.worst < best.worst) best = ratios;
    }
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "vs ordinary input (%.1f ns/frame): subnormal %.3f, silent %.3f, non-finite %.3f; limit %.1f, best "
                  "of %d attempt%s",
                  best.ordinaryNs, best.each[1], best.each[2], best.each[3], kLimit, attempts, attempts == 1 ? "" : "s");
    return passIf(best.worst <= kLimit, figures);
}

}  // namespace

const CheckCase kDenormalCostCase{"denormal-cost",
                                  "subnormal, silent and non-finite input cost at most 1.2 times ordinary audio",
                                  runDenormalCost, timingMeaningful};

}  // namespace auhost::check
