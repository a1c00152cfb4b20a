#pragma once

// What the cases share: an activated instance whose ports are connected for
// each call, made right after srand(seed) so that two rigs with one seed
// start from the same noise; channels with room past their end, so that a
// plug-in writing beyond its block is seen, not a broken heap.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "bit_comparison.h"
#include "lv2_instance.h"
#include "program_material.h"

namespace lv2host::check {

// Frames past every buffer's end.
inline constexpr std::size_t kSlack = 64;

struct Channels {
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frames = 0;
    explicit Channels(std::size_t frameCount = 0)
        : left(frameCount + kSlack), right(frameCount + kSlack), frames(frameCount) {}
};

class Rig {
public:
    Rig(std::shared_ptr<const Lv2Library> library, unsigned seed) {
        std::srand(seed);
        instance_ = std::make_unique<Lv2Instance>(std::move(library));
        instance_->connect(kControl, &control_);
        instance_->activate();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Lv2Instance& instance() { return *instance_; }

    // One run() over the given channel pointers, the control holding
    // `control` during it.
    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::uint32_t frames,
             float control) {
        control_ = control;
        instance_->connectAudio(inLeft, inRight, outLeft, outRight);
        instance_->run(frames);
    }
    // Frames from `at` of the input into the output at the same place.
    void run(const Channels& input, Channels& output, std::size_t at, std::uint32_t frames, float control) {
        run(input.left.data() + at, input.right.data() + at, output.left.data() + at, output.right.data() + at, frames,
            control);
    }
    // All of the input from its start, in calls of `block` frames (the last
    // one shorter where `block` does not divide it), the control at
    // `control` throughout.
    void runBlocks(const Channels& input, Channels& output, std::uint32_t block, float control) {
        for (std::size_t at = 0; at < input.frames; at += block) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(block, input.frames - at));
            run(input, output, at, frames, control);
        }
    }
    // One call of `block` frames for each control value, from the input's
    // start, call i with controls[i].
    void runBlocks(const Channels& input, Channels& output, std::uint32_t block, std::span<const float> controls) {
        std::size_t at = 0;
        for (float control : controls) {
            run(input, output, at, block, control);
            at += block;
        }
    }

private:
    std::unique_ptr<Lv2Instance> instance_;
    float control_ = 0.5f;
};

// What a rig made with `seed` gives for the input in blocks of `block`
// frames, the control given as a value for every block or one per block.
template <typename Controls>
Channels processedAlone(const std::shared_ptr<const Lv2Library>& library, unsigned seed, const Channels& input,
                        std::uint32_t block, const Controls& controls) {
    Channels output(input.frames);
    Rig rig(library, seed);
    rig.runBlocks(input, output, block, controls);
    return output;
}

// Ordinary program material (program_material.h).
inline Channels material(std::size_t frames, std::mt19937& random, double peak) {
    Channels signal(frames);
    check_support::fillProgramMaterial(signal.left.data(), signal.right.data(), frames, random, peak);
    return signal;
}

// Samples of the first `a.frames` frames whose bits differ.
inline std::size_t differences(const Channels& a, const Channels& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.frames; ++i) {
        count += !core_reference::sameBits(a.left[i], b.left[i]);
        count += !core_reference::sameBits(a.right[i], b.right[i]);
    }
    return count;
}

// Samples of the first `frames` frames that are not finite.
inline std::size_t nonFinite(const Channels& signal) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < signal.frames; ++i) {
        count += !std::isfinite(signal.left[i]);
        count += !std::isfinite(signal.right[i]);
    }
    return count;
}

}  // namespace lv2host::check
