#include "seed_readback.h"

#include <cmath>

#include "effect_expectations.h"

namespace vsthost::check {

namespace {

// The map from state to sample is strictly increasing, so the state is
// the one whose product with the scale is the sample exactly.
std::uint32_t stateFromSilence(double sample) {
    const auto nearest = static_cast<std::uint32_t>(std::llround(sample / expected::kSilenceScale));
    for (std::uint32_t candidate : {nearest, nearest - 1, nearest + 1}) {
        if (static_cast<double>(candidate) * expected::kSilenceScale == sample) return candidate;
    }
    return 0;
}

}  // namespace

Seeds readSeeds(PluginInstance& instance) {
    double silence[2] = {0.0, 0.0};
    double out[2] = {0.0, 0.0};
    double* inputs[2] = {&silence[0], &silence[1]};
    double* outputs[2] = {&out[0], &out[1]};
    instance.setParameter(expected::kAsym.index, expected::kNeutralValue);
    instance.processDoubleReplacing(inputs, outputs, 1);
    return {stateFromSilence(out[0]), stateFromSilence(out[1])};
}

Seeds afterOneSilentFrame(Seeds seeds) {
    tavelmorine::ChannelState left;
    tavelmorine::ChannelState right;
    left.noise = seeds.left;
    right.noise = seeds.right;
    const double zero[1] = {0.0};
    double sink[2][1];
    const double* inputs[2] = {zero, zero};
    double* outputs[2] = {sink[0], sink[1]};
    tavelmorine::processStereoDouble(inputs, outputs, 1, expected::kNeutralValue, left, right);
    return {left.noise, right.noise};
}

}  // namespace vsthost::check
