#pragma once

// The programme both the benchmark and the instruction counter run, so that
// their figures describe the same work: 512-frame blocks of two sines and the
// seeds of a first instance on a Windows thread.
#include <cmath>
#include <vector>

#include "core/channel_state.h"

namespace tavelmorine::bench {

inline constexpr int kBlock = 512;

template <typename Sample>
struct BenchSignal {
    std::vector<Sample> left = std::vector<Sample>(kBlock), right = std::vector<Sample>(kBlock);
    std::vector<Sample> outLeft = std::vector<Sample>(kBlock), outRight = std::vector<Sample>(kBlock);
    const Sample* inputs[2];
    Sample* outputs[2];
    ChannelState leftState, rightState;

    BenchSignal() : inputs{left.data(), right.data()}, outputs{outLeft.data(), outRight.data()} {
        for (int i = 0; i < kBlock; ++i) {
            left[i] = static_cast<Sample>(0.8 * std::sin(0.031 * i));
            right[i] = static_cast<Sample>(0.6 * std::sin(0.017 * i + 1.0));
        }
        leftState.noise = 0xFFFFFFD7u;
        rightState.noise = 0xFFFFB7DDu;
    }
};

}  // namespace tavelmorine::bench
