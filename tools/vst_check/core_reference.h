#pragma once

// The signal core run the way a host runs the plug-in: the same blocks, the
// same parameter changes between them, from given seeds. What the plug-in
// files must reproduce bit for bit: the checker's reference, and the
// tests' for the hosts' commands.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "core/channel_state.h"
#include "core/stereo_block.h"
#include "effect_expectations.h"
#include "signal_checks.h"
#include "stereo_signal.h"

namespace vsthost::check {

struct Seeds {
    std::uint32_t left;
    std::uint32_t right;
};

template <typename Sample>
StereoSignal<Sample> runCore(const StereoSignal<Sample>& input, std::int32_t blockSize,
                             std::span<const ParameterChange> changes, Seeds seeds,
                             float asym = expected::kAsym.defaultValue) {
    tavelmorine::ChannelState left;
    tavelmorine::ChannelState right;
    left.noise = seeds.left;
    right.noise = seeds.right;
    StereoSignal<Sample> output;
    output.resize(input.frames());
    const auto frames = static_cast<std::int64_t>(input.frames());
    std::size_t next = 0;
    std::int64_t block = 0;
    for (std::int64_t start = 0; start < frames; start += blockSize, ++block) {
        while (next < changes.size() && changes[next].block <= block) {
            if (changes[next].index == 0) asym = changes[next].value;
            ++next;
        }
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(blockSize, frames - start));
        const auto offset = static_cast<std::size_t>(start);
        const Sample* inputs[2] = {input.left.data() + offset, input.right.data() + offset};
        Sample* outputs[2] = {output.left.data() + offset, output.right.data() + offset};
        if constexpr (sizeof(Sample) == 4) tavelmorine::processStereoFloat(inputs, outputs, count, asym, left, right);
        else tavelmorine::processStereoDouble(inputs, outputs, count, asym, left, right);
    }
    return output;
}

// Index of the first frame whose bits differ in either channel, or -1.
template <typename Sample>
std::int64_t firstDifference(const StereoSignal<Sample>& reference, const StereoSignal<Sample>& actual) {
    if (reference.frames() != actual.frames()) return 0;
    for (std::size_t i = 0; i < reference.frames(); ++i) {
        if (!sameBits(reference.left[i], actual.left[i]) || !sameBits(reference.right[i], actual.right[i])) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// Stereo test material: two sines driven past full scale, a silent stretch,
// values near and below the denormal guard, a NaN and an infinity in one
// channel only.
template <typename Sample>
StereoSignal<Sample> testSignal(std::size_t frames) {
    StereoSignal<Sample> signal;
    signal.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        double left = 1.4 * std::sin(t * 0.0314) * std::sin(t * 0.0021);
        double right = 0.8 * std::cos(t * 0.0517) + 0.1 * std::sin(t * 0.3);
        if (i % 1000 >= 700 && i % 1000 < 760) left = right = 0.0;
        if (i % 1000 >= 760 && i % 1000 < 780) left = right = 1e-24 * (t - 770.0);
        signal.left[i] = static_cast<Sample>(left);
        signal.right[i] = static_cast<Sample>(right);
    }
    if (frames > 1500) {
        signal.left[1234] = std::numeric_limits<Sample>::quiet_NaN();
        signal.right[1400] = std::numeric_limits<Sample>::infinity();
    }
    return signal;
}

// Automation between blocks, including values outside 0..1 that only
// setParameter can reach.
inline const ParameterChange kAutomation[] = {
    {0, 0, 0.8f}, {2, 0, 0.1f}, {3, 0, 1.0f}, {5, 0, 0.5f}, {6, 0, 0.0f}, {8, 0, 1.5f}, {9, 0, 0.3f}, {11, 0, 0.65f},
};

}  // namespace vsthost::check
