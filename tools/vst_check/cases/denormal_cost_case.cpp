// denormal-cost: subnormal, silent, non-finite, infinite and overflowing
// input cost at most 1.2 times ordinary audio. A ratio measured in one run,
// the minimum of many repetitions of each kind, interleaved, so machine noise
// hits all kinds alike.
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

// The kinds of input measured against ordinary audio (kind 0).
constexpr const char* kKinds[] = {"ordinary", "subnormal", "silent", "NaN", "infinite", "overflowing"};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

struct Cost {
    double ratio = 1e30;      // worst of the other kinds over ordinary
    int worst = 1;            // which kind that is
    double ordinaryNs = 0.0;  // ordinary audio, per frame
};

// One block of each kind, both channels. NaN bursts, infinities of both
// signs, and samples whose saturated result lies far beyond the float range
// (at the case's Asym 0.8 a sample of 1e12 comes out near 1e47) stand for
// the broken or extreme input a host may pass on.
template <typename Sample>
void fillKind(int kind, std::vector<Sample>& samples, int channel, std::mt19937& random) {
    const Sample tiny = std::numeric_limits<Sample>::denorm_min();
    std::uniform_real_distribution<double> spread(1.0, 2.0);
    for (VstInt32 i = 0; i < kFrames; ++i) {
        const bool negative = (i + channel) % 2 != 0;
        Sample value = 0;
        switch (kind) {
            case 1: value = tiny * static_cast<Sample>(1 + (i * 7919 + channel) % 1000); break;
            case 2: value = Sample(0); break;
            case 3: value = std::numeric_limits<Sample>::quiet_NaN(); break;
            case 4: value = std::numeric_limits<Sample>::infinity(); break;
            case 5: value = static_cast<Sample>(1e12 * spread(random)); break;
            default: break;
        }
        samples[static_cast<std::size_t>(i)] = negative ? -value : value;
    }
}

// The cost of each kind of input for one precision.
template <typename Sample>
Cost inputCost(AEffect* effect, bool quick) {
    std::mt19937 random(5);
    std::vector<Sample> inputs[kKindCount][2];
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (int c = 0; c < 2; ++c) {
            inputs[kind][c].resize(kFrames);
            if (kind == 0) fillOrdinary(inputs[kind][c], kFrames, random, 0.5);
            else fillKind(kind, inputs[kind][c], c, random);
        }
    }
    std::vector<Sample> out[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    const int blocks = quick ? 40 : 200;
    // A block takes a few microseconds on the fast paths, so one timing is
    // short: many repetitions, with the kind measured first rotating, keep
    // one lucky or unlucky moment from deciding the ratio.
    const int repetitions = quick ? 31 : 61;
    double best[kKindCount];
    for (double& b : best) b = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        for (int k = 0; k < kKindCount; ++k) {
            const int kind = (r + k) % kKindCount;
            best[kind] = std::min(best[kind], secondsFor(effect, inputs[kind], out, blocks));
        }
    }
    Cost cost{0.0, 1, best[0] * 1e9 / (kFrames * blocks)};
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (best[kind] / best[0] > cost.ratio) {
            cost.ratio = best[kind] / best[0];
            cost.worst = kind;
        }
    }
    return cost;
}

template <typename Sample>
void measureAgain(AEffect* effect, bool quick, Cost& best) {
    const Cost cost = inputCost<Sample>(effect, quick);
    if (cost.ratio < best.ratio) best = cost;
}

CaseResult runDenormalCost(CheckContext& context) {
    // Timed calls go straight to the plug-in, without the audit.
    PluginInstance instance(context.library);
    instance.dispatch(effMainsChanged, 0, 1);
    instance.setParameter(0, 0.8f);
    AEffect* effect = &instance.effect();
    // A real cost on some input shows in every attempt; a busy machine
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
    char figures[400];
    std::snprintf(figures, sizeof figures,
                  "subnormal, silent, NaN, infinite or overflowing vs ordinary input, worst: float %.3f (%s; "
                  "ordinary %.1f ns/frame), double %.3f (%s; %.1f ns/frame); limit %.1f, best of %d attempt%s",
                  floatCost.ratio, kKinds[floatCost.worst], floatCost.ordinaryNs, doubleCost.ratio,
                  kKinds[doubleCost.worst], doubleCost.ordinaryNs, kLimit, attempts, attempts == 1 ? "" : "s");
    return passIf(floatCost.ratio <= kLimit && doubleCost.ratio <= kLimit, figures);
}

}  // namespace

const CheckCase kDenormalCostCase{
    "denormal-cost",
    "processing subnormal, silent, NaN, infinite and overflowing input costs at most 1.2 times ordinary audio",
    runDenormalCost,
    timingMeaningful};

}  // namespace vsthost::check
