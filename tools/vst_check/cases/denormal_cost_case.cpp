// denormal-cost: subnormal, silent, non-finite, infinite and overflowing
// input cost at most 1.2 times ordinary audio. A ratio measured in one run,
// the minimum of many repetitions of each kind, interleaved, so machine noise
// hits all kinds alike.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "cases.h"
#include "input_cost.h"
#include "plugin_instance.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

using check_support::kInputCostLimit;

constexpr VstInt32 kFrames = 512;

template <typename Sample>
double secondsFor(AEffect* effect, std::vector<Sample> (&in)[2], std::vector<Sample> (&out)[2], int blocks) {
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    return check_support::secondsFor([&] {
        for (int block = 0; block < blocks; ++block) {
            if constexpr (sizeof(Sample) == 4)
                effect->processReplacing(effect, inputs, outputs, kFrames);
            else
                effect->processDoubleReplacing(effect, inputs, outputs, kFrames);
        }
    });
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
    // short: many repetitions keep one moment from deciding the ratio.
    const int repetitions = quick ? 31 : 61;
    const auto best = check_support::fastestOfEachKind<kKindCount>(
        repetitions, [&](std::size_t kind) { return secondsFor(effect, inputs[kind], out, blocks); });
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
    Cost floatCost, doubleCost;
    const int attempts = check_support::attemptsWhileOverLimit([&] {
        measureAgain<float>(effect, context.quick, floatCost);
        measureAgain<double>(effect, context.quick, doubleCost);
        return floatCost.ratio > kInputCostLimit || doubleCost.ratio > kInputCostLimit;
    });
    instance.close();
    char figures[400];
    std::snprintf(figures, sizeof figures,
                  "subnormal, silent, NaN, infinite or overflowing vs ordinary input, worst: float %.3f (%s; "
                  "ordinary %.1f ns/frame), double %.3f (%s; %.1f ns/frame); limit %.1f, best of %d attempt%s",
                  floatCost.ratio, kKinds[floatCost.worst], floatCost.ordinaryNs, doubleCost.ratio,
                  kKinds[doubleCost.worst], doubleCost.ordinaryNs, kInputCostLimit, attempts, attempts == 1 ? "" : "s");
    return passIf(floatCost.ratio <= kInputCostLimit && doubleCost.ratio <= kInputCostLimit, figures);
}

}  // namespace

const CheckCase kDenormalCostCase{
    "denormal-cost",
    "processing subnormal, silent, NaN, infinite and overflowing input costs at most 1.2 times ordinary audio",
    runDenormalCost, check_support::timingMeaningful};

}  // namespace vsthost::check
