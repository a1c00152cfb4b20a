#pragma once

// The signal core run directly, block by block, the way a host has a
// plug-in run it: what the plug-in must reproduce bit for bit.

#include <cstdint>
#include <span>

#include "core/channel_state.h"
#include "core/stereo_block.h"
#include "stereo_signal.h"

namespace core_reference {

// The noise seeds an instance's two channels start from.
struct Seeds {
    std::uint32_t left;
    std::uint32_t right;
};

// One processing call: its length and the Asym the core works with in it.
struct Block {
    std::uint32_t frames;
    float asym;
};

// The blocks in turn from a fresh state with the seeds, out of place; the
// blocks cover the input from its first frame.
template <typename Sample>
StereoSignal<Sample> runCore(const StereoSignal<Sample>& input, Seeds seeds, std::span<const Block> blocks) {
    tavelmorine::ChannelState left;
    tavelmorine::ChannelState right;
    left.noise = seeds.left;
    right.noise = seeds.right;
    StereoSignal<Sample> output(input.frames());
    std::size_t start = 0;
    for (const Block& block : blocks) {
        const Sample* inputs[2] = {input.left.data() + start, input.right.data() + start};
        Sample* outputs[2] = {output.left.data() + start, output.right.data() + start};
        const auto frames = static_cast<std::int32_t>(block.frames);
        if constexpr (sizeof(Sample) == 4) {
            tavelmorine::processStereoFloat(inputs, outputs, frames, block.asym, left, right);
        } else {
            tavelmorine::processStereoDouble(inputs, outputs, frames, block.asym, left, right);
        }
        start += block.frames;
    }
    return output;
}

}  // namespace core_reference
