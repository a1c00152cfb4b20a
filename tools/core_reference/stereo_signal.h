#pragma once

#include <cstddef>
#include <vector>

namespace core_reference {

// Two channels of equal length, one array each, as a plug-in takes them.
template <typename Sample>
struct StereoSignal {
    std::vector<Sample> left;
    std::vector<Sample> right;

    StereoSignal() = default;
    explicit StereoSignal(std::size_t frameCount) : left(frameCount), right(frameCount) {}

    std::size_t frames() const { return left.size(); }
    void resize(std::size_t frameCount) {
        left.resize(frameCount);
        right.resize(frameCount);
    }
};

}  // namespace core_reference
