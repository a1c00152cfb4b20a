#pragma once

// The plug-in checkers' ordinary program material: random values within
// ±peak, drawn left then right frame by frame, with a silent stretch in
// every 1,024 frames (frames 900 to 1,023 of each), so that a case meets
// silence as well as signal.

#include <cstddef>
#include <random>

namespace check_support {

template <typename Sample>
void fillProgramMaterial(Sample* left, Sample* right, std::size_t frames, std::mt19937& random, double peak) {
    std::uniform_real_distribution<double> value(-peak, peak);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool silent = i % 1024 >= 900;
        left[i] = silent ? Sample(0) : static_cast<Sample>(value(random));
        right[i] = silent ? Sample(0) : static_cast<Sample>(value(random));
    }
}

}  // namespace check_support
