#pragma once

#include <array>
#include <cstdint>

// The noise generator's step is linear over GF(2), so running it a fixed
// number of steps is one 32x32 bit matrix, applied here with four tables
// indexed by the state's bytes. That lets an orbit be computed in independent
// pieces, several to a vector.
namespace tavelmorine {

constexpr std::uint32_t xorshiftStep(std::uint32_t n) noexcept {
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    return n;
}

inline constexpr int kJumpSteps = 32;

using JumpTable = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr JumpTable makeJumpTable(int steps) noexcept {
    std::array<std::uint32_t, 32> column{};
    for (int bit = 0; bit < 32; ++bit) {
        std::uint32_t n = std::uint32_t{1} << bit;
        for (int s = 0; s < steps; ++s) n = xorshiftStep(n);
        column[bit] = n;
    }
    JumpTable table{};
    for (int part = 0; part < 4; ++part) {
        for (int value = 0; value < 256; ++value) {
            std::uint32_t image = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if ((value >> bit) & 1) image ^= column[8 * part + bit];
            }
            table[part][value] = image;
        }
    }
    return table;
}

inline constexpr JumpTable kJumpTable = makeJumpTable(kJumpSteps);

// kJumpSteps generator steps at once.
[[gnu::always_inline]] constexpr std::uint32_t jumpAhead(std::uint32_t n) noexcept {
    return kJumpTable[0][n & 0xFF] ^ kJumpTable[1][(n >> 8) & 0xFF] ^ kJumpTable[2][(n >> 16) & 0xFF] ^
           kJumpTable[3][n >> 24];
}

// Eight jumps at once, for a second set of eight segments.
inline constexpr int kLongJumpSteps = 8 * kJumpSteps;
inline constexpr JumpTable kLongJumpTable = makeJumpTable(kLongJumpSteps);

[[gnu::always_inline]] constexpr std::uint32_t jumpFarAhead(std::uint32_t n) noexcept {
    return kLongJumpTable[0][n & 0xFF] ^ kLongJumpTable[1][(n >> 8) & 0xFF] ^ kLongJumpTable[2][(n >> 16) & 0xFF] ^
           kLongJumpTable[3][n >> 24];
}

static_assert(jumpFarAhead(1u) == [] {
    std::uint32_t n = 1;
    for (int s = 0; s < kLongJumpSteps; ++s) n = xorshiftStep(n);
    return n;
}());

static_assert(jumpAhead(1u) == [] {
    std::uint32_t n = 1;
    for (int s = 0; s < kJumpSteps; ++s) n = xorshiftStep(n);
    return n;
}());

}  // namespace tavelmorine
