// denormal-cost: subnormal and silent input cost at most 1.2 times ordinary
// audio. A ratio measured in one run, the minimum of many repetitions of
// each kind, interleaved, so machine noise hits all kinds alike.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "cases.h"
#include "plugin_instance.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

constexpr double kLimit = 1.2;

// Under a sanitizer the timings measure its instrumentation, not the plug-in.
bool timingMeaningful() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}
constexpr int kAttempts = 3;
constexpr VstInt32 kFrames = 512;

template <typename Sample>
double secondsFor(AEffect* effect, std::vector<Sample> (&in)[2], std::vector<Sample> (&out)[2], int blocks) {
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    const auto started = std::chrono::steady_clock::now();
    for (int block = 0; block < blocks; ++block) {
        if constexpr (sizeof(Sample) == 4)
            effect->processReplacing(effect, inputs, outputs, kFrames);
        else
            effect->processDoubleReplacing(effect, inputs, outputs, kFrames);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

struct Cost {
    double ratio = 1e30;      // worst of (subnormal, silent) over ordinary
    double ordinaryNs = 0.0;  // ordinary audio, per frame
};

// The cost of quiet input for one precision.
template <typename Sample>
Cost quietCost(AEffect* effect, bool quick) {
    std::mt19937 random(5);
    std::vector<Sample> ordinary[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    fillOrdinary(ordinary[0], kFrames, random, 0.5);
    fillOrdinary(ordinary[1], kFrames, random, 0.5);
    std::vector<Sample> subnormal[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    const Sample tiny = std::numeric_limits<Sample>::denorm_min();
    for (int c = 0; c < 2; ++c) {
        for (VstInt32 i = 0; i < kFrames; ++i) subnormal[c][i] = tiny * static_cast<Sample>(1 + (i * 7919 + c) % 1000);
    }
    std::vector<Sample> silent[2] = {std::vector<Sample>(kFrames, Sample(0)), std::vector<Sample>(kFrames, Sample(0))};
    std::vector<Sample> out[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    const int blocks = quick ? 40 : 200;
    // A block takes a few microseconds on the fast paths, so one timing is
    // short: many repetitions, with the kind measured first rotating, keep
    // one lucky or unlucky moment from deciding the ratio.
    const int repetitions = quick ? 31 : 61;
    std::vector<Sample>(*kinds[3])[2] = {&ordinary, &subnormal, &silent};
    double best[3] = {1e30, 1e30, 1e30};
    for (int r = 0; r < repetitions; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int kind = (r + k) % 3;
            best[kind] = std::min(best[kind], secondsFor(effect, *kinds[kind], out, blocks));
        }
    }
    return {std::max(best[1], best[2]) / best[0], best[0] * 1e9 / (kFrames * blocks)};
}

template <typename Sample>
void measureAgain(AEffect* effect, bool quick, Cost& best) {
    const Cost cost = quietCost<Sample>(effect, quick);
    if (cost.ratio < best.ratio) best = cost;
}

CaseResult runDenormalCost(CheckContext& context) {
    // Timed calls go straight to the plug-in, without the audit.
    PluginInstance instance(context.library);
    instance.dispatch(effMainsChanged, 0, 1);
    instance.setParameter(0, 0.8f);
    AEffect* effect = &instance.effect();
    // A real cost on subnormal input shows in every attempt; a busy machine
    // seldom twice in a row. So a ratio over the limit is measured again, and
    // the best attempt counts.
    Cost floatCost, doubleCost;
    int attempts = 0;
    while (attempts < kAttempts && (floatCost.ratio > kLimit || doubleCost.ratio > kLimit)) {
        ++attempts;
        measureAgain<float>(effect, context.quick, floatCost);
        measureAgain<double>(effect, context.quick, doubleCost);
    }
    instance.close();
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "subnormal or silent vs ordinary input, worst: float %.3f (ordinary %.1f ns/frame), double %.3f "
                  "(%.1f ns/frame); limit %.1f, best of %d attempt%s",
                  floatCost.ratio, floatCost.ordinaryNs, doubleCost.ratio, doubleCost.ordinaryNs, kLimit, attempts,
                  attempts == 1 ? "" : "s");
    return passIf(floatCost.ratio <= kLimit && doubleCost.ratio <= kLimit, figures);
}

}  // namespace

const CheckCase kDenormalCostCase{
    "denormal-cost", "processing subnormal and silent input costs at most 1.2 times ordinary audio", runDenormalCost,
    timingMeaningful};

}  // namespace vsthost::check
