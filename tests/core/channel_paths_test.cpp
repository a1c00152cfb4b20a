// Every dispatch target of the one-channel kernel against its literal form,
// at every floating-point mode the kernel may run under.
#include <gtest/gtest.h>

#include "channel_path_comparison.h"
#include "core/channel_extended_dither.h"
#include "core/channel_noise.h"
#include "core/channel_paths.h"
#include "core/xorshift_jump.h"

namespace tavelmorine::test {
namespace {

class ChannelPaths : public ::testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (!channelPathAvailable(GetParam())) GTEST_SKIP() << kernelPathName(GetParam()) << " not on this CPU";
    }
};

TEST_P(ChannelPaths, MatchLiteralFormOnAdversarialSignals) {
    for (const FloatModes& modes : kFloatModes) {
        ChannelTally tally;
        compareChannelPath(GetParam(), 1234, modes.bits, tally);
        EXPECT_GT(tally.frames, 0);
        EXPECT_EQ(tally.differences, 0) << modes.name;
    }
}

// Results on and beside float midpoints where the double dither would round
// the other way: the vector paths must hand those samples to the exact form.
TEST_P(ChannelPaths, MatchLiteralFormNextToFloatMidpoints) {
    for (const FloatModes& modes : kFloatModes) {
        ChannelTally tally;
        EXPECT_EQ(compareMidpointCases(GetParam(), modes.bits, tally), 0) << "cases not found";
        EXPECT_GT(tally.frames, 0);
        EXPECT_EQ(tally.differences, 0) << modes.name;
    }
}

// First results near zero and in the float subnormal range.
TEST_P(ChannelPaths, MatchLiteralFormOnTinyResults) {
    for (const FloatModes& modes : kFloatModes) {
        ChannelTally tally;
        compareTinyResults(GetParam(), modes.bits, tally);
        EXPECT_GT(tally.frames, 0);
        EXPECT_EQ(tally.differences, 0) << modes.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ChannelPaths, ::testing::ValuesIn(kChannelPaths),
                         [](const auto& param) { return std::string(kernelPathName(param.param)); });

// The public kernel runs the path chosen for this CPU: same output as that
// path called directly, and that path is available.
TEST(ChannelPathSelection, PublicKernelRunsTheSelectedPath) {
    const KernelPath selected = selectedChannelPath();
    ASSERT_TRUE(channelPathAvailable(selected));
#if defined(__x86_64__)
    EXPECT_NE(selected, KernelPath::literal) << "every x86-64 CPU has SSE2";
#endif
    std::vector<float> input(300);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = 0.9f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    std::vector<float> viaPublic(input.size()), viaPath(input.size());
    ChannelState a, b;
    a.noise = b.noise = 0xFFFFB7DDu;
    const double drive = driveFromAsym(0.8f);
    processChannelExtendedDither(input.data(), viaPublic.data(), 300, 1, drive, a);
    processChannelExtendedDitherOn(selected, input.data(), viaPath.data(), 300, 1, drive, b);
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_TRUE(identicalBits(viaPublic[i], viaPath[i])) << i;
    EXPECT_TRUE(identicalStates(a, b));
}

// The channel's generator states, formed in vector segments, against one
// plain step after another, for every chunk length and from seeds that
// include the extremes.
using ChannelNoiseRun = void (*)(std::uint32_t&, int, std::uint32_t*) noexcept;

void expectPlainOrbit(ChannelNoiseRun run, int maxFrames, const char* name) {
    for (const std::uint32_t seed : {1u, 16386u, 0x80000000u, 0xFFFFFFFFu, 0x9E3779B9u}) {
        for (int frames = 1; frames <= maxFrames; ++frames) {
            // As large as any chunk the form serves needs (the AVX2 form fills whole segments).
            std::vector<std::uint32_t> states(static_cast<std::size_t>(channelNoiseCapacity(maxFrames)), 0u);
            std::uint32_t noise = seed;
            run(noise, frames, states.data());
            std::uint32_t expected = seed;
            for (int i = 0; i <= frames; ++i) {
                ASSERT_EQ(states[static_cast<std::size_t>(i)], expected) << name << ", seed " << seed << ", " << frames
                                                                         << " frames, state " << i;
                expected = xorshiftStep(expected);
            }
            ASSERT_EQ(noise, states[static_cast<std::size_t>(frames)]) << name << ", " << frames << " frames";
        }
    }
}

TEST(ChannelNoise, PortableFormFollowsThePlainOrbit) { expectPlainOrbit(&runChannelNoise, 300, "portable"); }

#if defined(__x86_64__) || defined(__i386__)
TEST(ChannelNoise, Avx2FormFollowsThePlainOrbit) {
    if (!channelPathAvailable(KernelPath::avx2)) GTEST_SKIP() << "no AVX2 on this CPU";
    expectPlainOrbit(&runChannelNoiseAvx2, kChannelNoiseFrames, "avx2");
}
#endif

}  // namespace
}  // namespace tavelmorine::test
