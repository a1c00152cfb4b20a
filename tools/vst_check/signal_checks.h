#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bit_comparison.h"

namespace vsthost::check {

using core_reference::sameBits;

template <typename Sample>
bool isSubnormal(Sample value) {
    return value != 0 && std::fabs(value) < std::numeric_limits<Sample>::min();
}

// Audio up to peak, which may lie well past full scale: a sine sweep with
// random values mixed in.
template <typename Sample>
void fillOrdinary(std::vector<Sample>& samples, std::size_t frames, std::mt19937& random, double peak) {
    std::uniform_real_distribution<double> uniform(-peak, peak);
    for (std::size_t i = 0; i < frames; ++i) {
        const double sine = peak * std::sin(0.001 * static_cast<double>(i) * static_cast<double>(i % 977));
        samples[i] = static_cast<Sample>((i % 3 == 0) ? uniform(random) : sine);
    }
}

}  // namespace vsthost::check
