// The vector paths' noise chunks against the generators stepped one frame at
// a time: every state before and after every frame, for both channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/noise.h"
#include "core/stereo_noise.h"
#include "core/stereo_paths.h"
#include "reference/reference_values.h"

namespace tavelmorine::test {
namespace {

using ChunkRunner = void (*)(std::uint32_t&, std::uint32_t&, int, StereoNoise&) noexcept;

struct Runner {
    std::string name;
    ChunkRunner run;
};

std::vector<Runner> availableRunners() {
    std::vector<Runner> runners{{"portable", &runStereoNoise}};
#if defined(__x86_64__) || defined(__i386__)
    if (stereoPathAvailable(KernelPath::avx2)) runners.push_back({"avx2", &runStereoNoiseAvx2});
#endif
    return runners;
}

// The frame-by-frame order of the block processors; also counts the longest
// run of consecutive extra steps.
StereoNoise reference(std::uint32_t left, std::uint32_t right, int frames, int& longestRun) {
    StereoNoise states{};
    states.left[0] = left;
    states.right[0] = right;
    int run = 0;
    for (int i = 1; i <= frames; ++i) {
        advanceNoise(left);
        advanceNoise(right);
        const std::uint32_t once = right;
        decorrelateRight(left, right);
        run = right != once ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        states.left[i] = left;
        states.right[i] = right;
    }
    return states;
}

::testing::AssertionResult sameChunk(const StereoNoise& expected, const StereoNoise& actual, int frames) {
    for (int i = 0; i <= frames; ++i) {
        if (expected.left[i] != actual.left[i] || expected.right[i] != actual.right[i]) {
            return ::testing::AssertionFailure() << "frame " << i << ": left " << actual.left[i] << " (expected "
                                                 << expected.left[i] << "), right " << actual.right[i]
                                                 << " (expected " << expected.right[i] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The chunks' one-comparison window test at the edges of the window and across
// the wrap, against states from an independent generator: the right state
// moves exactly when the two lie within 2^30 of each other.
TEST(StereoNoise, OneComparisonWindowAgreesWithTheDecorrelationStep) {
    for (const reference::DecorrelationCase& k : reference::kDecorrelationCases) {
        EXPECT_EQ(withinDecorrelationWindow(k.left, k.right), k.rightAfter != k.right)
            << std::hex << k.left << " " << k.right;
    }
}

TEST(StereoNoise, ChunksMatchFrameByFrameStepping) {
    std::mt19937_64 rng(0x7A5E);
    std::uniform_int_distribution<std::uint32_t> state(1, 0xFFFFFFFFu);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> starts = {
        {1, 1},                  // equal: close at once
        {0xFFFFFFFFu, 1},        // across the wrap
        {0x80000000u, 0x40000000u},
        {0xFFFFFFD7u, 0xFFFFB7DDu},  // the first seeds of a Windows thread
    };
    for (int k = 0; k < 400; ++k) starts.emplace_back(state(rng), state(rng));
    int longestRun = 0;
    for (const Runner& runner : availableRunners()) {
        for (const int frames : {1, 2, 3, 4, 7, 8, 31, 32, 33, 40, 63, 64, 65, 96, 124, 127, kNoiseChunkFrames}) {
            for (const auto& [left, right] : starts) {
                const StereoNoise expected = reference(left, right, frames, longestRun);
                std::uint32_t l = left, r = right;
                StereoNoise actual{};
                runner.run(l, r, frames, actual);
                ASSERT_TRUE(sameChunk(expected, actual, frames))
                    << runner.name << ", " << frames << " frames from " << left << ", " << right;
                EXPECT_EQ(l, expected.left[frames]) << runner.name;
                EXPECT_EQ(r, expected.right[frames]) << runner.name;
            }
        }
    }
    // The AVX2 walk tests eight positions ahead of what it knows; runs of
    // eight extra steps in a row reach the far end of that window.
    EXPECT_GE(longestRun, 8);
}

TEST(StereoNoise, ConsecutiveChunksContinueOneSequence) {
    for (const Runner& runner : availableRunners()) {
        std::uint32_t l = 0x12345678u, r = 0x9ABCDEF1u, refLeft = l, refRight = r;
        int unused = 0;
        for (int chunk = 0; chunk < 64; ++chunk) {
            const StereoNoise expected = reference(refLeft, refRight, kNoiseChunkFrames, unused);
            refLeft = expected.left[kNoiseChunkFrames];
            refRight = expected.right[kNoiseChunkFrames];
            StereoNoise actual{};
            runner.run(l, r, kNoiseChunkFrames, actual);
            ASSERT_TRUE(sameChunk(expected, actual, kNoiseChunkFrames)) << runner.name << ", chunk " << chunk;
        }
    }
}

}  // namespace
}  // namespace tavelmorine::test
