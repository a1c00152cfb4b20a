#pragma once

// The core reference as the LV2 and CLAP tests drive it: float stereo,
// blocks that each carry the control value the host holds during them, and
// the seeds an instance draws when it is made right after srand.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "bit_comparison.h"
#include "core/channel_state.h"
#include "core/noise.h"
#include "core_run.h"
#include "test_signal.h"

namespace tavelmorine::test {

using Stereo = core_reference::StereoSignal<float>;
using core_reference::Block;
using core_reference::firstDifference;
using core_reference::Seeds;

inline Stereo testSignal(std::size_t frames) { return core_reference::testSignal<float>(frames); }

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

// Blocks of one length, all with one control value, covering frames.
inline std::vector<Block> evenBlocks(std::size_t frames, std::uint32_t length, float asym) {
    std::vector<Block> blocks;
    for (std::size_t start = 0; start < frames; start += length) {
        const std::size_t left = frames - start;
        blocks.push_back({static_cast<std::uint32_t>(left < length ? left : length), asym});
    }
    return blocks;
}

// A row of a grid of block layouts: blocks of one length, all with one
// control value.
struct GridCase {
    std::uint32_t blockLength;
    float asym;
};

inline std::vector<Block> evenBlocks(std::size_t frames, const GridCase& row) {
    return evenBlocks(frames, row.blockLength, row.asym);
}

// What the plug-in makes of a block's control value: a value that is not a
// finite number keeps the previous block's, the first block's being 0.5.
inline Stereo renderCore(const Stereo& input, Seeds seeds, std::span<const Block> blocks) {
    std::vector<Block> applied(blocks.begin(), blocks.end());
    float asym = 0.5f;
    for (Block& block : applied) {
        if (std::isfinite(block.asym)) asym = block.asym;
        block.asym = asym;
    }
    return core_reference::runCore(input, seeds, applied);
}

}  // namespace tavelmorine::test
