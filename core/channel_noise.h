#pragma once

#include <cstdint>

namespace tavelmorine {

// The states one channel's generator runs through in a chunk of a block:
// states[i] before frame i, states[frames] after the last frame. Formed in
// groups of kChannelNoiseGroup states, so the array must hold the frame count
// rounded up to a whole group past states[frames].
inline constexpr int kChannelNoiseGroup = 32;

constexpr int channelNoiseCapacity(int frames) noexcept {
    return (frames / kChannelNoiseGroup + 1) * kChannelNoiseGroup;
}

// noise is the state before the first frame and is left at states[frames].
// frames may be 0. No allocation, no branch on the states.
void runChannelNoise(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept;

#if defined(__x86_64__) || defined(__i386__)
// The same for 1 to kChannelNoiseFrames frames, for CPUs with AVX2 only. It
// fills states up to channelNoiseCapacity(frames) or beyond, never past
// kChannelNoiseFrames + 1 entries.
inline constexpr int kChannelNoiseFrames = 128;
void runChannelNoiseAvx2(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept;
#endif

}  // namespace tavelmorine
