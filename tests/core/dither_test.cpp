#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bits.h"
#include "core/dither.h"
#include "reference/reference_values.h"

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

// Both forms against exact rational arithmetic with one rounding per step
// (reference/exact_reference.py): zero outputs, where the term is all there
// is; midpoints where only the extended sum lands on the other side, or where
// rounding that sum to double first makes it tie to even; and midpoints
// between subnormal floats and below the largest float, at both ends of the
// exponent range.
TEST(Dither, BothFormsMatchExactArithmetic) {
    for (const reference::DitherCase& k : reference::kDitherCases) {
        const double out = doubleFromBits(k.out);
        EXPECT_TRUE(sameBits(floatFromBits(k.doubleForm), ditherToFloat(out, k.noise)))
            << std::hexfloat << out << " noise " << k.noise;
        EXPECT_TRUE(sameBits(floatFromBits(k.doubleForm), ditherToFloatUsing<ditherStepFromPow>(out, k.noise)))
            << std::hexfloat << out << " noise " << k.noise << " (pow step)";
        EXPECT_TRUE(sameBits(floatFromBits(k.extendedForm), ditherToFloatExtended(out, k.noise)))
            << std::hexfloat << out << " noise " << k.noise << " (extended)";
    }
}

TEST(Dither, ZeroOutputWithCentreNoiseStaysZero) {
    EXPECT_TRUE(sameBits(0.0f, ditherToFloat(0.0, 2147483647u)));
    EXPECT_TRUE(sameBits(0.0f, ditherToFloatExtended(0.0, 2147483647u)));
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

// Within a few units in the last place of the double around a float midpoint
// the forms may disagree, but only by one float: each lands on one side of
// that midpoint. (Which side is right, the exact cases above decide.)
TEST(Dither, ExtendedFormDiffersOnlyAtMidpoints) {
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
        ASSERT_TRUE((plain == f && extended == next) || (plain == next && extended == f))
            << std::hexfloat << out << " " << n;
    }
    EXPECT_GT(differences, 0) << "the sample should contain midpoint cases";
}

}  // namespace
}  // namespace tavelmorine::test
