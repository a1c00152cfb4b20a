#pragma once

// The signal core run the way a VST host runs the plug-in: blocks of one
// length, parameter changes between them, from given seeds. What the
// plug-in files must reproduce bit for bit: the checker's reference, and the
// tests' for the hosts' commands.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "bit_comparison.h"
#include "core_run.h"
#include "effect_expectations.h"
#include "parameter_change.h"
#include "stereo_signal.h"
#include "test_signal.h"

namespace vsthost::check {

using core_reference::firstDifference;
using core_reference::Seeds;
using core_reference::StereoSignal;
using core_reference::testSignal;

template <typename Sample>
StereoSignal<Sample> runCore(const StereoSignal<Sample>& input, std::int32_t blockSize,
                             std::span<const ParameterChange> changes, Seeds seeds,
                             float asym = expected::kAsym.defaultValue) {
    // The last block may be shorter; a change to parameter 0 holds from its
    // block on.
    std::vector<core_reference::Block> blocks;
    const auto frames = static_cast<std::int64_t>(input.frames());
    std::size_t next = 0;
    std::int64_t block = 0;
    for (std::int64_t start = 0; start < frames; start += blockSize, ++block) {
        while (next < changes.size() && changes[next].block <= block) {
            if (changes[next].index == 0) asym = changes[next].value;
            ++next;
        }
        blocks.push_back({static_cast<std::uint32_t>(std::min<std::int64_t>(blockSize, frames - start)), asym});
    }
    return core_reference::runCore(input, seeds, blocks);
}

// Automation between blocks, including values outside 0..1 that only
// setParameter can reach.
inline const ParameterChange kAutomation[] = {
    {0, 0, 0.8f}, {2, 0, 0.1f}, {3, 0, 1.0f}, {5, 0, 0.5f}, {6, 0, 0.0f}, {8, 0, 1.5f}, {9, 0, 0.3f}, {11, 0, 0.65f},
};

}  // namespace vsthost::check
