#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "stereo_signal.h"

namespace core_reference {

// Stereo test material: two sines driven past full scale, a silent stretch,
// values near and below the denormal guard, a NaN and an infinity in one
// channel only.
template <typename Sample>
StereoSignal<Sample> testSignal(std::size_t frames) {
    StereoSignal<Sample> signal(frames);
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

}  // namespace core_reference
