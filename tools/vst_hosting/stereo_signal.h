#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsthost {

// Two channels of equal length, one array each, as the plug-in takes them.
template <typename Sample>
struct StereoSignal {
    std::vector<Sample> left;
    std::vector<Sample> right;

    std::size_t frames() const { return left.size(); }
    void resize(std::size_t frameCount) {
        left.resize(frameCount);
        right.resize(frameCount);
    }
};

// A new parameter value, set between blocks: before block `block` (counted
// from 0) is processed.
struct ParameterChange {
    std::int64_t block;
    int index;
    float value;
};

}  // namespace vsthost
