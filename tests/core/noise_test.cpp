#include <cstdint>
#include <limits>
#include <vector>

#include "bits.h"
#include "core/noise.h"

namespace tavelmorine::test {
namespace {

// A scripted rand: returns the given draws in order.
std::vector<int> gDraws;
std::size_t gNextDraw = 0;
int scriptedRand() { return gDraws.at(gNextDraw++); }

std::uint32_t seedFrom(std::vector<int> draws, std::size_t* used = nullptr) {
    gDraws = std::move(draws);
    gNextDraw = 0;
    ChannelState state;
    seedNoise(state, &scriptedRand);
    if (used) *used = gNextDraw;
    return state.noise;
}

TEST(Noise, AdvanceFromOne) {
    std::uint32_t n = 1;
    advanceNoise(n);
    EXPECT_EQ(n, (1u << 18) + (1u << 13) + (1u << 5) + 1u);
}

TEST(Noise, AdvanceWrapsModulo32Bits) {
    std::uint32_t n = 0xFFFFFFFFu;
    advanceNoise(n);
    std::uint32_t expected = 0xFFFFFFFFu;
    expected ^= static_cast<std::uint32_t>(std::uint64_t{expected} << 13);
    expected ^= expected >> 17;
    expected ^= static_cast<std::uint32_t>(std::uint64_t{expected} << 5);
    EXPECT_EQ(n, expected);
    EXPECT_NE(n, 0u);
}

TEST(Noise, SeedSkipsZeroDraws) {
    std::size_t used = 0;
    EXPECT_EQ(seedFrom({0, 5}, &used), 0xFFFFFFFBu);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(seedFrom({1}), 0xFFFFFFFFu);
    EXPECT_EQ(seedFrom({0, 0, 0, 32767}), 0xFFFF8001u);
    EXPECT_EQ(seedFrom({41}), 0xFFFFFFD7u);
    EXPECT_EQ(seedFrom({std::numeric_limits<int>::max()}), 0x80000001u);
}

TEST(Noise, GuardReplacesSilenceWithPositiveNoise) {
    EXPECT_TRUE(sameBits(100.0 * 1.18e-17, guardDenormal(0.0, 100)));
    EXPECT_TRUE(sameBits(100.0 * 1.18e-17, guardDenormal(-0.0, 100)));
    EXPECT_GT(guardDenormal(-1e-30, 7), 0.0);
    EXPECT_TRUE(sameBits(4294967295.0 * 1.18e-17, guardDenormal(5e-324, 0xFFFFFFFFu)));
}

TEST(Noise, GuardThresholdIsStrict) {
    const double threshold = 1.18e-23;
    EXPECT_EQ(guardDenormal(threshold, 9), threshold);
    EXPECT_EQ(guardDenormal(-threshold, 9), -threshold);
    const double below = std::nextafter(threshold, 0.0);
    EXPECT_EQ(guardDenormal(below, 9), 9.0 * 1.18e-17);
    EXPECT_EQ(guardDenormal(-below, 9), 9.0 * 1.18e-17);
    EXPECT_TRUE(std::isnan(guardDenormal(std::nan(""), 9)));
    EXPECT_EQ(guardDenormal(-std::numeric_limits<double>::infinity(), 9), -std::numeric_limits<double>::infinity());
}

TEST(Noise, DecorrelateStepsOnlyWithinTheWindow) {
    struct Case {
        std::uint32_t left, right;
        bool steps;
    } cases[] = {
        {12345, 12345, true},
        {0, 0x3FFFFFFFu, true},
        {0x3FFFFFFFu, 0, true},
        {0, 0xC0000001u, true},  // across the wrap
        {0xC0000001u, 0, true},
        {0, 0x40000000u, false},
        {0x40000000u, 0, false},
        {0, 0xC0000000u, false},
        {0x80000000u, 0, false},
        {0xFFFFFFFFu, 0x3FFFFFFEu, true},
        {0xFFFFFFFFu, 0x3FFFFFFFu, false},
    };
    for (const Case& k : cases) {
        std::uint32_t right = k.right;
        decorrelateRight(k.left, right);
        std::uint32_t stepped = k.right;
        advanceNoise(stepped);
        EXPECT_EQ(right, k.steps ? stepped : k.right) << std::hex << k.left << " " << k.right;
    }
}

}  // namespace
}  // namespace tavelmorine::test
