/*
 * Checks the one-sample saturator against pinned bit patterns and against properties such as odd
 * symmetry and recovery from NaN. driveFromAsym turns an asym value into a drive, and
 * saturateSample uses it on one sample while updating the four history values of a ChannelState in
 * place. Results depend on earlier samples, so each sequence keeps one state and a known start
 * needs a new one.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bits.h"
#include "core/channel_saturator.h"
#include "reference/reference_values.h"

namespace tavelmorine::test {
namespace {

using namespace tavelmorine::reference;

// The pinned bits end in 53D where -1.0 / 6.0 ends in 555, and 0x555 - 0x53D = 24 units in the
// last place. The division is therefore no substitute for the decimal constant.
TEST(ChannelSaturator, CurveCoefficientIsTheFifteenDigitDecimalNotMinusOneSixth) {
    EXPECT_EQ(bitsOf(kCurveCoefficient), 0xBFC555555555553Du);
    EXPECT_EQ(bitsOf(kCurveCoefficient), kCurveCoefficientBits);
    EXPECT_EQ(bitsOf(-1.0 / 6.0) - bitsOf(kCurveCoefficient), 24u);
}

// The values follow (asym - 0.5) * 8 with no clamp at 1, so 1.5 gives 8. The last two inputs are
// the floats next to 0.5, 2^-24 above and 2^-25 below, and give 2^-21 and -2^-22 exactly.
TEST(ChannelSaturator, DriveFromAsym) {
    EXPECT_EQ(driveFromAsym(0.0f), -4.0);
    EXPECT_EQ(driveFromAsym(0.5f), 0.0);
    EXPECT_EQ(driveFromAsym(1.0f), 4.0);
    EXPECT_EQ(driveFromAsym(1.5f), 8.0);
    EXPECT_EQ(driveFromAsym(0.5f + 0x1p-24f), 0x1p-21);
    EXPECT_EQ(driveFromAsym(0.5f - 0x1p-25f), -0x1p-22);
}

void expectWorkedSteps(float asym, const WorkedStep* steps, std::size_t count) {
    ChannelState state;
    const double drive = driveFromAsym(asym);
    for (std::size_t i = 0; i < count; ++i) {
        // The state carries over between steps, so the table rows must stay in order; an error
        // here also reaches later rows.
        const double result = saturateSample(state, doubleFromBits(steps[i].sample), drive);
        EXPECT_TRUE(sameBits(doubleFromBits(steps[i].result), result)) << "asym " << asym << " step " << i;
        for (int h = 0; h < 4; ++h) {
            EXPECT_TRUE(sameBits(doubleFromBits(steps[i].history[h]), state.history[h])) << "history " << h;
        }
    }
}

// The expected bits come from exact rational arithmetic with one rounding per
// operation (reference/exact_reference.py), not from this code.
TEST(ChannelSaturator, WorkedExamplesMatchExactArithmetic) {
    expectWorkedSteps(1.0f, kAsymOneHalfTwice, std::size(kAsymOneHalfTwice));
    expectWorkedSteps(1.0f, kAsymOneUnit, std::size(kAsymOneUnit));
    expectWorkedSteps(0.0f, kAsymZeroHalf, std::size(kAsymZeroHalf));
    expectWorkedSteps(1.0f, kAsymOneMixed, std::size(kAsymOneMixed));
}

TEST(ChannelSaturator, WorkedExamplesHaveTheDescribedShape) {
    ChannelState state;
    const double first = saturateSample(state, 0.5, 4.0);
    const double h0 = state.history[0];
    EXPECT_NEAR(h0, 2.0 / 3.0, 1e-12);
    EXPECT_EQ(state.history[1], -h0);
    EXPECT_EQ(state.history[2], h0);
    EXPECT_EQ(state.history[3], -h0);
    EXPECT_LT(first, 0.0);  // q is close to -1/6 and the gain slightly above 1
    EXPECT_GT(first, -1.0 / 6.0 * 1.1);
    saturateSample(state, 0.5, 4.0);
    // These values fit a chain of differences, each entry being the previous entry's old value
    // minus its new one: h0 - h0 = 0, then -h0 - 0 = -h0, then h0 - (-h0) = 2 * h0. Negation and
    // doubling are exact, hence EXPECT_EQ.
    EXPECT_EQ(state.history[1], 0.0);
    EXPECT_EQ(state.history[2], -h0);
    EXPECT_EQ(state.history[3], 2 * h0);

    ChannelState fresh;
    const double unit = saturateSample(fresh, 1.0, 4.0);
    EXPECT_LT(unit, -11.0);
    EXPECT_GT(unit, -13.0);

    ChannelState negativeDrive;
    const double positive = saturateSample(negativeDrive, 0.5, -4.0);
    // 7/6 is 0.5 + 2/3, where drive 4 gave 0.5 - 2/3 = -1/6.
    EXPECT_GT(positive, 7.0 / 6.0 - 1e-12);
}

TEST(ChannelSaturator, ZeroDriveReturnsTheSampleAndKeepsHistory) {
    ChannelState state;
    state.history[0] = 0.25;
    state.history[3] = -3.0;
    for (double drive : {0.0, -0.0}) {
        EXPECT_EQ(saturateSample(state, 0.7, drive), 0.7);
        EXPECT_EQ(state.history[0], 0.25);
        EXPECT_EQ(state.history[3], -3.0);
    }
}

TEST(ChannelSaturator, OneFloatStepFromCentreLeavesSmallSamplesExact) {
    for (float asym : {0.5f + 0x1p-24f, 0.5f - 0x1p-25f}) {
        ChannelState state;
        const double drive = driveFromAsym(asym);
        // A drive of zero would only repeat the pass-through test above.
        ASSERT_NE(drive, 0.0);
        std::mt19937_64 rng(3);
        std::uniform_real_distribution<double> sample(-1.0, 1.0);
        for (int i = 0; i < 10000; ++i) {
            // The distribution excludes its upper bound, so the first two rounds set both ends of
            // the range by hand.
            const double s = i == 0 ? 1.0 : i == 1 ? -1.0 : sample(rng);
            ASSERT_EQ(bitsOf(saturateSample(state, s, drive)), bitsOf(s)) << s;
        }
        for (double h : state.history) EXPECT_EQ(h, 0.0);
    }
}

TEST(ChannelSaturator, NanDriveFillsHistoryWithNan) {
    ChannelState state;
    const double drive = driveFromAsym(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(saturateSample(state, 0.3, drive)));
    for (double h : state.history) EXPECT_TRUE(std::isnan(h));
}

TEST(ChannelSaturator, NanSampleClearsOnTheFifthSample) {
    ChannelState state;
    EXPECT_TRUE(std::isnan(saturateSample(state, std::nan(""), 4.0)));
    for (double h : state.history) EXPECT_TRUE(std::isnan(h));
    // The NaN outlives its own call through the history, so four finite samples still return NaN.
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isnan(saturateSample(state, 0.1 * i, 4.0))) << i;
    EXPECT_FALSE(std::isnan(saturateSample(state, 0.5, 4.0)));
    for (double h : state.history) EXPECT_FALSE(std::isnan(h));
}

TEST(ChannelSaturator, NegatingSampleDriveAndHistoryNegatesEverything) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> value(-2.0, 2.0), drive(-4.5, 4.5);
    for (int trial = 0; trial < 20000; ++trial) {
        ChannelState state, mirrored;
        for (int h = 0; h < 4; ++h) {
            state.history[h] = value(rng);
            mirrored.history[h] = -state.history[h];
        }
        const double s = value(rng), d = drive(rng);
        const double result = saturateSample(state, s, d);
        const double mirroredResult = saturateSample(mirrored, -s, -d);
        // Bit equality here relies on a rounding mode symmetric about zero, such as round to
        // nearest.
        ASSERT_TRUE(sameBits(-result, mirroredResult)) << s << " " << d;
        for (int h = 0; h < 4; ++h) ASSERT_TRUE(sameBits(-state.history[h], mirrored.history[h]));
    }
}

}  // namespace
}  // namespace tavelmorine::test
