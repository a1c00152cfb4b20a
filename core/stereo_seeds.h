#pragma once

#include <cstdint>
#include <cstdlib>

#include "channel_state.h"
#include "noise.h"

namespace tavelmorine {

// The noise seeds of a stereo instance, drawn once when it is made: the
// left one first, the right one from the next draws of the same sequence.
// Every form of the effect seeds its two channels so, and all start from
// the same noise.
struct StereoSeeds {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
};

inline StereoSeeds drawStereoSeeds(RandomDraw draw) noexcept {
    ChannelState drawn;
    seedNoise(drawn, draw);
    const std::uint32_t left = drawn.noise;
    seedNoise(drawn, draw);
    return {left, drawn.noise};
}

// Production seeding draws from the C library's own unseeded sequence.
inline StereoSeeds drawStereoSeeds() noexcept { return drawStereoSeeds(&std::rand); }

// Both channels as new: no history, each generator at its seed.
inline void startChannels(const StereoSeeds& seeds, ChannelState& left, ChannelState& right) noexcept {
    left = ChannelState{};
    right = ChannelState{};
    left.noise = seeds.left;
    right.noise = seeds.right;
}

}  // namespace tavelmorine
