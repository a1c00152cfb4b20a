#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "stereo_signal.h"

namespace core_reference {

// Bit equality, every NaN equal to every other.
template <typename Sample>
bool sameBits(Sample a, Sample b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Index of the first frame whose bits differ in either channel, or -1; 0
// when the lengths differ.
template <typename Sample>
std::int64_t firstDifference(const StereoSignal<Sample>& expected, const StereoSignal<Sample>& actual) {
    if (expected.frames() != actual.frames()) return 0;
    for (std::size_t i = 0; i < expected.frames(); ++i) {
        if (!sameBits(expected.left[i], actual.left[i]) || !sameBits(expected.right[i], actual.right[i])) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

}  // namespace core_reference
