#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bits.h"
#include "core/channel_extended_dither.h"
#include "core/channel_saturator.h"
#include "core/dither.h"
#include "core/noise.h"
#include "core/stereo_block.h"

namespace tavelmorine::test {
namespace {

struct Stereo {
    ChannelState left, right;
};

Stereo seeded(std::uint32_t left = 0xFFFFFFD7u, std::uint32_t right = 0xFFFFB7DDu) {
    Stereo s;
    s.left.noise = left;
    s.right.noise = right;
    return s;
}

bool sameState(const ChannelState& a, const ChannelState& b) {
    if (a.noise != b.noise) return false;
    for (int i = 0; i < 4; ++i) {
        if (!sameBits(a.history[i], b.history[i])) return false;
    }
    return true;
}

std::vector<float> music(std::size_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i) v[i] = 0.7f * std::sin(0.05f * static_cast<float>(i)) + noise(rng);
    return v;
}

TEST(StereoBlock, NonPositiveFrameCountsTouchNothing) {
    float sentinel[2] = {0.25f, 0.25f};
    double sentinelDouble[2] = {0.25, 0.25};
    const float* in[2] = {sentinel, sentinel};
    float* out[2] = {sentinel, sentinel};
    const double* inD[2] = {sentinelDouble, sentinelDouble};
    double* outD[2] = {sentinelDouble, sentinelDouble};
    for (std::int32_t frames : {0, -5, INT32_MIN}) {
        Stereo s = seeded();
        s.left.history[2] = 0.5;
        const Stereo before = s;
        processStereoFloat(in, out, frames, 1.0f, s.left, s.right);
        processStereoDouble(inD, outD, frames, 1.0f, s.left, s.right);
        EXPECT_TRUE(sameState(before.left, s.left));
        EXPECT_TRUE(sameState(before.right, s.right));
        EXPECT_EQ(sentinel[0], 0.25f);
        EXPECT_EQ(sentinelDouble[1], 0.25);
    }
}

TEST(StereoBlock, OneFrameAdvancesLeftOnceAndRightOnceOrTwice) {
    float l = 0.3f, r = -0.3f, ol = 0, orr = 0;
    const float* in[2] = {&l, &r};
    float* out[2] = {&ol, &orr};
    // Right within the window of the advanced left gets the extra step.
    for (std::uint32_t rightSeed : {0xFFFFB7DDu, 0x12345678u, 0x9ABCDEF0u}) {
        Stereo s = seeded(0xFFFFFFD7u, rightSeed);
        processStereoFloat(in, out, 1, 0.75f, s.left, s.right);
        std::uint32_t left = 0xFFFFFFD7u, right = rightSeed;
        advanceNoise(left);
        advanceNoise(right);
        std::uint32_t once = right, twice = right;
        advanceNoise(twice);
        EXPECT_EQ(s.left.noise, left);
        const bool close = left - once < 0x40000000u || once - left < 0x40000000u;
        EXPECT_EQ(s.right.noise, close ? twice : once);
    }
}

// The frame order written out by hand, to pin the interleaving of the two
// channels' guard, saturation, noise and dither steps.
TEST(StereoBlock, FloatFormFollowsTheFrameOrder) {
    const std::vector<float> left = music(300, 1), right = music(300, 2);
    std::vector<float> outLeft(300), outRight(300);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo s = seeded(), manual = seeded();
    processStereoFloat(in, out, 300, 0.8f, s.left, s.right);
    const double drive = driveFromAsym(0.8f);
    for (int i = 0; i < 300; ++i) {
        const double l = saturateSample(manual.left, guardDenormal(left[i], manual.left.noise), drive);
        const double r = saturateSample(manual.right, guardDenormal(right[i], manual.right.noise), drive);
        advanceNoise(manual.left.noise);
        const float expectedLeft = ditherToFloat(l, manual.left.noise);
        advanceNoise(manual.right.noise);
        decorrelateRight(manual.left.noise, manual.right.noise);
        const float expectedRight = ditherToFloat(r, manual.right.noise);
        ASSERT_TRUE(sameBits(expectedLeft, outLeft[i])) << i;
        ASSERT_TRUE(sameBits(expectedRight, outRight[i])) << i;
    }
    EXPECT_TRUE(sameState(manual.left, s.left));
    EXPECT_TRUE(sameState(manual.right, s.right));
}

TEST(StereoBlock, InPlaceAndCrossedBuffersEqualSeparateOnes) {
    const std::vector<float> left = music(777, 3), right = music(777, 4);
    std::vector<float> outLeft(777), outRight(777);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo reference = seeded();
    processStereoFloat(in, out, 777, 0.9f, reference.left, reference.right);

    std::vector<float> a = left, b = right;
    {  // in place
        const float* inPlace[2] = {a.data(), b.data()};
        float* outPlace[2] = {a.data(), b.data()};
        Stereo s = seeded();
        processStereoFloat(inPlace, outPlace, 777, 0.9f, s.left, s.right);
        for (int i = 0; i < 777; ++i) {
            ASSERT_TRUE(sameBits(outLeft[i], a[i]));
            ASSERT_TRUE(sameBits(outRight[i], b[i]));
        }
    }
    a = left;
    b = right;
    {  // crossed: each output is the other channel's input
        const float* inCrossed[2] = {a.data(), b.data()};
        float* outCrossed[2] = {b.data(), a.data()};
        Stereo s = seeded();
        processStereoFloat(inCrossed, outCrossed, 777, 0.9f, s.left, s.right);
        for (int i = 0; i < 777; ++i) {
            ASSERT_TRUE(sameBits(outLeft[i], b[i]));
            ASSERT_TRUE(sameBits(outRight[i], a[i]));
        }
    }
    std::vector<double> da(left.begin(), left.end()), db(right.begin(), right.end());
    std::vector<double> dOutLeft(777), dOutRight(777);
    const double* dIn[2] = {da.data(), db.data()};
    double* dOut[2] = {dOutLeft.data(), dOutRight.data()};
    Stereo separate = seeded();
    processStereoDouble(dIn, dOut, 777, 0.9f, separate.left, separate.right);
    double* dCrossed[2] = {db.data(), da.data()};
    Stereo crossed = seeded();
    processStereoDouble(dIn, dCrossed, 777, 0.9f, crossed.left, crossed.right);
    for (int i = 0; i < 777; ++i) {
        ASSERT_TRUE(sameBits(dOutLeft[i], db[i]));
        ASSERT_TRUE(sameBits(dOutRight[i], da[i]));
    }
}

TEST(StereoBlock, FloatAndDoubleFormsLeaveIdenticalStates) {
    for (float asym : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const std::vector<float> left = music(1000, 5), right = music(1000, 6);
        std::vector<float> fl(1000), fr(1000);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {fl.data(), fr.data()};
        Stereo viaFloat = seeded(), viaDouble = seeded();
        processStereoFloat(in, out, 1000, asym, viaFloat.left, viaFloat.right);
        std::vector<double> dl(left.begin(), left.end()), dr(right.begin(), right.end()), ol(1000), orr(1000);
        const double* dIn[2] = {dl.data(), dr.data()};
        double* dOut[2] = {ol.data(), orr.data()};
        processStereoDouble(dIn, dOut, 1000, asym, viaDouble.left, viaDouble.right);
        EXPECT_TRUE(sameState(viaFloat.left, viaDouble.left)) << asym;
        EXPECT_TRUE(sameState(viaFloat.right, viaDouble.right)) << asym;
        // The float output is the double result dithered, so they stay close.
        for (int i = 0; i < 1000; ++i) ASSERT_NEAR(fl[i], ol[i], 1e-6 * (1 + std::fabs(ol[i])));
    }
}

TEST(StereoBlock, SilenceAtCentreComesOutSmallAndPositive) {
    std::vector<float> silence(4096, 0.0f), outLeft(4096), outRight(4096);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo s = seeded();
    processStereoFloat(in, out, 4096, 0.5f, s.left, s.right);
    std::vector<double> dSilence(4096, 0.0), dLeft(4096), dRight(4096);
    const double* dIn[2] = {dSilence.data(), dSilence.data()};
    double* dOut[2] = {dLeft.data(), dRight.data()};
    Stereo d = seeded();
    processStereoDouble(dIn, dOut, 4096, 0.5f, d.left, d.right);
    const double lowest = 1.18e-17 * 0.999, highest = 4294967295.0 * 1.18e-17 * 1.001;
    for (int i = 0; i < 4096; ++i) {
        for (double v : {double{outLeft[i]}, double{outRight[i]}, dLeft[i], dRight[i]}) {
            ASSERT_GT(v, lowest) << i;
            ASSERT_LT(v, highest) << i;
        }
    }
    for (double h : s.left.history) EXPECT_EQ(h, 0.0);
}

TEST(StereoBlock, NanStaysInItsChannelForFiveFrames) {
    std::vector<float> left = music(64, 7), right = music(64, 8);
    left[10] = std::nanf("");
    std::vector<float> outLeft(64), outRight(64);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo s = seeded();
    processStereoFloat(in, out, 64, 0.75f, s.left, s.right);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(std::isnan(outLeft[i]), i >= 10 && i < 15) << i;
        EXPECT_FALSE(std::isnan(outRight[i])) << i;
    }
}

TEST(StereoBlock, BlockBoundariesDoNotChangeTheOutput) {
    const std::vector<float> left = music(512, 9), right = music(512, 10);
    std::vector<float> whole(1024), pieces(1024);
    Stereo a = seeded(), b = seeded();
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {whole.data(), whole.data() + 512};
    processStereoFloat(in, out, 512, 0.3f, a.left, a.right);
    int done = 0;
    for (int size : {7, 0, 505}) {
        const float* inPiece[2] = {left.data() + done, right.data() + done};
        float* outPiece[2] = {pieces.data() + done, pieces.data() + 512 + done};
        processStereoFloat(inPiece, outPiece, size, 0.3f, b.left, b.right);
        done += size;
    }
    EXPECT_EQ(0, std::memcmp(whole.data(), pieces.data(), whole.size() * sizeof(float)));
    EXPECT_TRUE(sameState(a.left, b.left));
    EXPECT_TRUE(sameState(a.right, b.right));
}

TEST(ChannelBlock, StrideAndInPlaceMatchTheSampleSteps) {
    const std::vector<float> channel = music(200, 11);
    std::vector<float> interleaved(400, 9.0f);
    for (int i = 0; i < 200; ++i) interleaved[2 * i] = channel[i];
    ChannelState a, b, manual;
    a.noise = b.noise = manual.noise = 0xFFFF8001u;
    const double drive = driveFromAsym(0.1f);
    std::vector<float> separate(200);
    processChannelExtendedDither(channel.data(), separate.data(), 200, 1, drive, a);
    processChannelExtendedDither(interleaved.data(), interleaved.data(), 200, 2, drive, b);
    for (int i = 0; i < 200; ++i) {
        const double r = saturateSample(manual, guardDenormal(channel[i], manual.noise), drive);
        advanceNoise(manual.noise);
        const float expected = ditherToFloatExtended(r, manual.noise);
        ASSERT_TRUE(sameBits(expected, separate[i])) << i;
        ASSERT_TRUE(sameBits(expected, interleaved[2 * i])) << i;
        ASSERT_EQ(interleaved[2 * i + 1], 9.0f);
    }
    EXPECT_TRUE(sameState(a, b));
}

}  // namespace
}  // namespace tavelmorine::test
