#pragma once

// The signal core run directly, the way an LV2 host runs the plug-in: the
// same blocks, each with its control value, from given seeds. What the
// plug-in must reproduce bit for bit.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "core/channel_state.h"
#include "core/noise.h"
#include "core/stereo_block.h"

namespace tavelmorine::test {

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
    std::size_t frames() const { return left.size(); }
};

struct Seeds {
    std::uint32_t left;
    std::uint32_t right;
};

// What an instance created right after srand(seed) draws, left then right.
// glibc's rand before any srand is the sequence of srand(1).
inline Seeds seedsAfterSrand(unsigned seed) {
    std::srand(seed);
    ChannelState left;
    ChannelState right;
    seedNoise(left);
    seedNoise(right);
    return {left.noise, right.noise};
}

// One run() call: its length and the control value the host holds during it.
struct Block {
    std::uint32_t frames;
    float asym;
};

// Blocks of one length, all with one control value, covering frames.
inline std::vector<Block> evenBlocks(std::size_t frames, std::uint32_t length, float asym) {
    std::vector<Block> blocks;
    for (std::size_t start = 0; start < frames; start += length) {
        const std::size_t left = frames - start;
        blocks.push_back({static_cast<std::uint32_t>(left < length ? left : length), asym});
    }
    return blocks;
}

// What the plug-in makes of a block's control value: a value that is not a
// finite number keeps the previous block's, the first block's being 0.5.
inline Stereo renderCore(const Stereo& input, Seeds seeds, std::span<const Block> blocks) {
    ChannelState left;
    ChannelState right;
    left.noise = seeds.left;
    right.noise = seeds.right;
    Stereo output(input.frames());
    float asym = 0.5f;
    std::size_t start = 0;
    for (const Block& block : blocks) {
        if (std::isfinite(block.asym)) asym = block.asym;
        const float* inputs[2] = {input.left.data() + start, input.right.data() + start};
        float* outputs[2] = {output.left.data() + start, output.right.data() + start};
        processStereoFloat(inputs, outputs, static_cast<std::int32_t>(block.frames), asym, left, right);
        start += block.frames;
    }
    return output;
}

// Bit equality, every NaN equal to every other.
inline bool identicalBits(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Index of the first frame whose bits differ in either channel, or -1.
inline std::int64_t firstDifference(const Stereo& expected, const Stereo& actual) {
    if (expected.frames() != actual.frames()) return 0;
    for (std::size_t i = 0; i < expected.frames(); ++i) {
        if (!identicalBits(expected.left[i], actual.left[i]) || !identicalBits(expected.right[i], actual.right[i])) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// Test material: two sines driven past full scale, a silent stretch, values
// near and below the denormal guard, a NaN and an infinity in one channel.
inline Stereo testSignal(std::size_t frames) {
    Stereo signal(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        double left = 1.4 * std::sin(t * 0.0314) * std::sin(t * 0.0021);
        double right = 0.8 * std::cos(t * 0.0517) + 0.1 * std::sin(t * 0.3);
        if (i % 1000 >= 700 && i % 1000 < 760) left = right = 0.0;
        if (i % 1000 >= 760 && i % 1000 < 780) left = right = 1e-24 * (t - 770.0);
        signal.left[i] = static_cast<float>(left);
        signal.right[i] = static_cast<float>(right);
    }
    if (frames > 1500) {
        signal.left[1234] = std::numeric_limits<float>::quiet_NaN();
        signal.right[1400] = std::numeric_limits<float>::infinity();
    }
    return signal;
}

}  // namespace tavelmorine::test
