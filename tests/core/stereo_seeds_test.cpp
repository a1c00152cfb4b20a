#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/stereo_seeds.h"

namespace tavelmorine::test {
namespace {

// A scripted rand: returns the given draws in order.
std::vector<int> gDraws;
std::size_t gNextDraw = 0;
int scriptedRand() { return gDraws.at(gNextDraw++); }

TEST(StereoSeeds, LeftFromTheFirstUsableDrawRightFromTheNext) {
    // A draw of 0 would leave a zero generator: each side passes one over.
    gDraws = {0, 41, 0, 18467, 6334};
    gNextDraw = 0;
    const StereoSeeds seeds = drawStereoSeeds(&scriptedRand);
    EXPECT_EQ(seeds.left, 4294967255u);
    EXPECT_EQ(seeds.right, 4294948829u);
    EXPECT_EQ(gNextDraw, 4u);
}

TEST(StereoSeeds, StartingClearsTheHistoriesAndPutsEachGeneratorAtItsSeed) {
    ChannelState left;
    ChannelState right;
    left.history[0] = 0.25;
    left.history[3] = -1.0;
    right.history[1] = 3.0;
    left.noise = 7;
    right.noise = 9;
    startChannels(StereoSeeds{123456u, 654321u}, left, right);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left.history[i], 0.0) << i;
        EXPECT_EQ(right.history[i], 0.0) << i;
    }
    EXPECT_EQ(left.noise, 123456u);
    EXPECT_EQ(right.noise, 654321u);
}

}  // namespace
}  // namespace tavelmorine::test
