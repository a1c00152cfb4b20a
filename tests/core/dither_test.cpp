#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bits.h"
#include "core/dither.h"

namespace tavelmorine::test {
namespace {

TEST(Dither, ExponentAsFrexpReportsIt) {
    EXPECT_EQ(floatExponent(1.0f), 1);
    EXPECT_EQ(floatExponent(0.5f), 0);
    EXPECT_EQ(floatExponent(-0.75f), 0);
    EXPECT_EQ(floatExponent(0x1p-149f), -148);
    EXPECT_EQ(floatExponent(FLT_MAX), 128);
    EXPECT_EQ(floatExponent(0.0f), 0);
    EXPECT_EQ(floatExponent(-0.0f), 0);
    EXPECT_EQ(floatExponent(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(floatExponent(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Dither, StepIsAnExactPowerOfTwoOverTheWholeRange) {
    for (int e = -148; e <= 128; ++e) {
        const double step = ditherStep(e);
        int exponent = 0;
        EXPECT_EQ(std::frexp(step, &exponent), 0.5);
        EXPECT_EQ(exponent, e + 63);
    }
}

// The literal form's dither step is pow(2, e + 62); it must be the exact power
// of two, as ldexp gives it, for every shifted exponent a float can have. The
// exponent goes through a volatile so the C library, not the compiler, answers.
TEST(Dither, PowIsExactOnEveryShiftedExponent) {
    for (int n = -86; n <= 190; ++n) {
        volatile int opaque = n;
        const double viaPow = std::pow(2.0, static_cast<double>(opaque));
        ASSERT_TRUE(sameBits(viaPow, std::ldexp(1.0, n))) << n;
        ASSERT_TRUE(sameBits(ditherStepFromPow(opaque - kExponentOffset), ditherStep(n - kExponentOffset))) << n;
    }
}

TEST(Dither, CentreNoiseGivesPlainRounding) {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    for (int i = 0; i < 10000; ++i) {
        const double out = value(rng);
        ASSERT_TRUE(sameBits(static_cast<float>(out), ditherToFloat(out, 2147483647u)));
        ASSERT_TRUE(sameBits(static_cast<float>(out), ditherToFloatExtended(out, 2147483647u)));
    }
}

TEST(Dither, ZeroOutputBecomesTheScaledTerm) {
    for (std::uint32_t noise : {1u, 1000u, 2147483646u, 2147483648u, 0xFFFFFFFFu}) {
        const double term = (static_cast<double>(noise) - 2147483647.0) * 3.553e-44;
        const float expected = static_cast<float>(0x1p62 * term);
        EXPECT_TRUE(sameBits(expected, ditherToFloat(0.0, noise))) << noise;
        EXPECT_NE(ditherToFloat(0.0, noise), 0.0f);
    }
    EXPECT_EQ(ditherToFloat(0.0, 2147483647u), 0.0f);
}

TEST(Dither, MovesOnlyValuesNearAFloatMidpoint) {
    const float below = 1.0f, above = std::nextafter(1.0f, 2.0f);
    const double midpoint = (static_cast<double>(below) + static_cast<double>(above)) / 2;
    // Exactly on the midpoint the sign of the term decides.
    EXPECT_EQ(ditherToFloat(midpoint, 0xFFFFFFFFu), above);
    EXPECT_EQ(ditherToFloat(midpoint, 1u), below);
    // Far from it nothing moves.
    EXPECT_EQ(ditherToFloat(midpoint - 0x1p-40, 0xFFFFFFFFu), below);
    EXPECT_EQ(ditherToFloat(midpoint + 0x1p-40, 1u), above);
}

TEST(Dither, NonFiniteOutputsStayNonFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ditherToFloat(inf, 12345u), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ditherToFloat(-inf, 12345u), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ditherToFloat(std::nan(""), 12345u)));
    EXPECT_EQ(ditherToFloat(1e300, 12345u), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ditherToFloatExtended(std::nan(""), 12345u)));
    EXPECT_EQ(ditherToFloatExtended(-inf, 1u), -std::numeric_limits<float>::infinity());
}

// The extended form may differ from the double form only where a float
// midpoint lies between the two sums; then it is the correctly placed one.
TEST(Dither, ExtendedFormDiffersOnlyAtMidpoints) {
    if (!kHasExtendedPrecision) GTEST_SKIP() << "no 80-bit format on this target";
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<std::uint32_t> noise;
    std::uniform_int_distribution<int> offsetUlps(-4, 4);
    std::uniform_real_distribution<float> base(-1.0f, 1.0f);
    int differences = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        const float f = base(rng);
        const float next = std::nextafter(f, 2.0f);
        const double midpoint = (static_cast<double>(f) + static_cast<double>(next)) / 2;
        const double out = midpoint + offsetUlps(rng) * std::ldexp(1.0, std::ilogb(midpoint) - 52);
        const std::uint32_t n = noise(rng) | 1u;
        const float plain = ditherToFloat(out, n);
        const float extended = ditherToFloatExtended(out, n);
        if (plain == extended) continue;
        ++differences;
        const long double extendedSum =
            static_cast<long double>(out) + static_cast<long double>(static_cast<double>(n) - 2147483647.0) *
                                                3.553e-44L * static_cast<long double>(ditherStep(floatExponent(static_cast<float>(out))));
        const double doubleSum = out + ditherStep(floatExponent(static_cast<float>(out))) *
                                           ((static_cast<double>(n) - 2147483647.0) * 3.553e-44);
        const long double mid = midpoint;
        // The extended sum is rounded to double before float, so compare doubles.
        const long double extendedAsDouble = static_cast<double>(extendedSum);
        ASSERT_TRUE((extendedAsDouble - mid) * (static_cast<long double>(doubleSum) - mid) <= 0)
            << std::hexfloat << out << " " << n;
    }
    EXPECT_GT(differences, 0) << "the sample should contain midpoint cases";
}

}  // namespace
}  // namespace tavelmorine::test
