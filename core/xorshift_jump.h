#pragma once

#include <array>
#include <cstdint>

// The generator step and jumps along its orbit. The step is linear over
// GF(2), so any fixed number of steps is one 32x32 bit matrix, applied with
// four byte-indexed tables.
namespace tavelmorine {

constexpr std::uint32_t xorshiftStep(std::uint32_t n) noexcept {
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    return n;
}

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

[[gnu::always_inline]] constexpr std::uint32_t jumpWith(const JumpTable& table, std::uint32_t n) noexcept {
    return table[0][n & 0xFF] ^ table[1][(n >> 8) & 0xFF] ^ table[2][(n >> 16) & 0xFF] ^ table[3][n >> 24];
}

// The jumps by one, two, three and four segments of a given length.
struct SegmentJumps {
    JumpTable one, two, three, four;
};

constexpr SegmentJumps makeSegmentJumps(int segment) noexcept {
    return {makeJumpTable(segment), makeJumpTable(2 * segment), makeJumpTable(3 * segment),
            makeJumpTable(4 * segment)};
}

// The starts of eight consecutive segments from first, none more than two
// jumps from it: a vector path's orbit states wait on this chain, which in a
// short block decides its time.
[[gnu::always_inline]] constexpr std::array<std::uint32_t, 8> eightSegmentStarts(const SegmentJumps& jumps,
                                                                                 std::uint32_t first) noexcept {
    const std::uint32_t fifth = jumpWith(jumps.four, first);
    return {first,
            jumpWith(jumps.one, first),
            jumpWith(jumps.two, first),
            jumpWith(jumps.three, first),
            fifth,
            jumpWith(jumps.one, fifth),
            jumpWith(jumps.two, fifth),
            jumpWith(jumps.three, fifth)};
}

}  // namespace tavelmorine
