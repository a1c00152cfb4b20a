#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "channel_state.h"

namespace tavelmorine {

inline constexpr std::uint32_t kSmallestSeed = 16386;
inline constexpr double kGuardThreshold = 1.18e-23;
inline constexpr double kGuardScale = 1.18e-17;
inline constexpr std::uint32_t kDecorrelationWindow = 0x40000000u;

using RandomDraw = int (*)();

// noise = 2^32 - r for the first draw r that leaves at least kSmallestSeed,
// which with any real rand means the first nonzero draw.
inline void seedNoise(ChannelState& state, RandomDraw draw) noexcept {
    std::uint32_t seed;
    do {
        seed = 0u - static_cast<std::uint32_t>(draw());
    } while (seed < kSmallestSeed);
    state.noise = seed;
}

// Production seeding draws from the C library's own unseeded sequence.
inline void seedNoise(ChannelState& state) noexcept { seedNoise(state, &std::rand); }

// xorshift32 with shifts 13, 17, 5: period 2^32 - 1 from any nonzero state.
inline void advanceNoise(std::uint32_t& noise) noexcept {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
}

// Replaces silence and near-subnormal input with a small positive value, so the
// curve never computes on subnormals and digital silence never stays zero.
inline double guardDenormal(double sample, std::uint32_t noise) noexcept {
    if (std::fabs(sample) < kGuardThreshold) return static_cast<double>(noise) * kGuardScale;
    return sample;
}

// Gives the right generator one extra step whenever it lies within 2^30 of the
// left one on the 32-bit circle, so the two channels' noise never runs in step.
inline void decorrelateRight(std::uint32_t left, std::uint32_t& right) noexcept {
    if (left - right < kDecorrelationWindow || right - left < kDecorrelationWindow) {
        advanceNoise(right);
    }
}

}  // namespace tavelmorine
