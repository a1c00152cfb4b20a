// The signal core's single-channel path as the reference for the kernels,
// run under the modes the render call sets.
#pragma once

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/channel_extended_dither.h"
#include "core/channel_saturator.h"

namespace reference {

class FlushToZero {
public:
    FlushToZero() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040u); }
    ~FlushToZero() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
};

inline tavelmorine::ChannelState seeded(std::uint32_t seed) {
    tavelmorine::ChannelState state;
    state.noise = seed;
    return state;
}

// frames of one channel at asym, continuing state.
inline std::vector<float> process(tavelmorine::ChannelState& state, const float* input, std::uint32_t frames,
                                  float asym) {
    std::vector<float> output(frames);
    FlushToZero modes;
    tavelmorine::processChannelExtendedDither(input, output.data(), frames, 1, tavelmorine::driveFromAsym(asym), state);
    return output;
}

// A test signal: a loud sine with exact zeros, tiny values and full-scale peaks.
inline std::vector<float> signal(std::size_t frames, double phase) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double value = 0.9 * std::sin(phase + 0.031 * static_cast<double>(i));
        if (i % 97 == 5) value = 0.0;
        if (i % 89 == 7) value = 1e-30;
        if (i % 101 == 9) value = i % 2 ? 1.0 : -1.0;
        samples[i] = static_cast<float>(value);
    }
    return samples;
}

}  // namespace reference
