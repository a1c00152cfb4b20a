#include <cstdint>
#include <limits>
#include <vector>

#include "bits.h"
#include "core/noise.h"
#include "reference/reference_values.h"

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

// Four steps from each start, against an independent generator with explicit
// 32-bit masking (reference/exact_reference.py): the all-ones state checks the
// wrap of the left shifts, the single high bit the logical right shift.
TEST(Noise, AdvanceFollowsTheReferenceSequences) {
    for (const reference::NoiseRun& run : reference::kNoiseRuns) {
        std::uint32_t n = run.start;
        for (int step = 0; step < 4; ++step) {
            advanceNoise(n);
            EXPECT_EQ(n, run.steps[step]) << std::hex << "from " << run.start << ", step " << step + 1;
        }
    }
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

// Equal states, both edges of the 2^30 window and the wrap of the circle.
TEST(Noise, DecorrelateStepsOnlyWithinTheWindow) {
    for (const reference::DecorrelationCase& k : reference::kDecorrelationCases) {
        std::uint32_t right = k.right;
        decorrelateRight(k.left, right);
        EXPECT_EQ(right, k.rightAfter) << std::hex << k.left << " " << k.right;
    }
}

}  // namespace
}  // namespace tavelmorine::test
