/*
 * Checks that softwareFma computes a * b + c with a single rounding. Fixed cases carry expected
 * bits or special values, while random operands are compared with std::fma. The random tests use
 * fixed seeds, and their operands are shaped towards cancellation, ties and the ends of the
 * exponent range, where rounding the product first would show.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bits.h"
#include "core/fused_multiply_add.h"
#include "reference/reference_values.h"

namespace tavelmorine::test {
namespace {

using namespace tavelmorine::reference;

TEST(SoftwareFma, MatchesExactArithmeticOnHardCases) {
    for (const FmaCase& k : kFmaCases) {
        const double a = doubleFromBits(k.a), b = doubleFromBits(k.b), c = doubleFromBits(k.c);
        EXPECT_TRUE(sameBits(doubleFromBits(k.expected), softwareFma(a, b, c)))
            << std::hexfloat << "fma(" << a << ", " << b << ", " << c << ")";
        EXPECT_TRUE(sameBits(doubleFromBits(k.expected), fusedMultiplyAdd(a, b, c)));
    }
}

TEST(SoftwareFma, NonFiniteOperands) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    // Infinities of opposite sign and infinity times zero give NaN. In {big, 2.0, -inf} the exact
    // product is finite although it overflows a double, so the result is -inf; rounding the
    // product first would give inf - inf = NaN.
    struct Case {
        double a, b, c, expected;
    } cases[] = {
        {inf, 2.0, 1.0, inf},      {-inf, 2.0, 1.0, -inf},  {inf, -2.0, inf, nan},  {inf, 2.0, -inf, nan},
        {inf, 0.0, 1.0, nan},      {big, 2.0, -inf, -inf},  {big, big, -inf, -inf}, {1.0, 1.0, inf, inf},
        {nan, 1.0, 1.0, nan},      {1.0, nan, 1.0, nan},    {1.0, 1.0, nan, nan},   {0.0, inf, 1.0, nan},
        {big, big, -big, inf},     {-big, big, big, -inf},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(sameBits(k.expected, softwareFma(k.a, k.b, k.c))) << k.a << " " << k.b << " " << k.c;
    }
}

// Random operands shaped to hit the hard paths: near cancellation, ties,
// subnormal and huge results. Checked against the C library's fma, which
// glibc rounds once on every machine.
TEST(SoftwareFma, AgreesWithCorrectlyRoundedLibraryFma) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    std::uniform_int_distribution<int> shape(0, 5);
    int mismatches = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        const double a = doubleFromBits(anyBits(rng)), b = doubleFromBits(anyBits(rng));
        double c = doubleFromBits(anyBits(rng));
        switch (shape(rng)) {
            // With c the negated rounded product, the exact sum is just the product's rounding
            // error, which a separate multiply and add would lose.
            case 0: c = -(a * b); break;
            case 1: c = std::nextafter(-(a * b), 0.0); break;
            // Scaling by 2^-53 puts c between half and one unit in the last place of the product,
            // exactly half when the product is a power of two.
            case 2: c = (a * b) * 0x1p-53; break;
            case 3: c = doubleFromBits(anyBits(rng) & 0x800FFFFFFFFFFFFFu); break;  // subnormal
            default: break;
        }
        // Every mismatch is counted, but only the first nine are printed.
        if (!sameBits(std::fma(a, b, c), softwareFma(a, b, c)) && ++mismatches < 10) {
            ADD_FAILURE() << std::hexfloat << a << " " << b << " " << c;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SoftwareFma, SmallIntegerMantissasAroundTies) {
    // Operands with few significant bits make exact ties frequent.
    std::mt19937_64 rng(11);
    // Factors up to 2^27 give products of about 54 bits, one more than a double holds, so a final
    // 1 bit can be an exact tie. Exponents within 60 keep results clear of overflow and
    // subnormals.
    std::uniform_int_distribution<int> mantissa(1, 1 << 27), exponent(-60, 60), sign(0, 1);
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = std::ldexp(mantissa(rng), exponent(rng)) * (sign(rng) ? -1 : 1);
        const double b = std::ldexp(mantissa(rng), exponent(rng));
        const double c = std::ldexp(mantissa(rng), exponent(rng) - 30) * (sign(rng) ? -1 : 1);
        ASSERT_TRUE(sameBits(std::fma(a, b, c), softwareFma(a, b, c))) << std::hexfloat << a << " " << b << " " << c;
    }
}

}  // namespace
}  // namespace tavelmorine::test
