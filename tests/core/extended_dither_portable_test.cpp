// The integer evaluation of the extended dither: against exact rational
// arithmetic on every processor, bit for bit against the x87 form where
// long double is the 80-bit format (x86), over families of outputs chosen
// where the two could part: float midpoints, the ends of the exponent range,
// zeros, infinities and NaNs; at the default modes and under flush-to-zero.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "bits.h"
#include "core/dither.h"
#include "core/extended_dither_portable.h"
#include "float_modes.h"
#include "reference/reference_values.h"

namespace tavelmorine::test {
namespace {

// Sets the flush-to-zero modes for a scope: x86's FTZ and DAZ, ARM's FZ.
class FlushToZero {
public:
    FlushToZero() : saved_(float_modes::read()) { float_modes::write(saved_ | float_modes::kFlushToZero); }
    ~FlushToZero() { float_modes::write(saved_); }
    FlushToZero(const FlushToZero&) = delete;
    FlushToZero& operator=(const FlushToZero&) = delete;

private:
    unsigned saved_;
};

TEST(ExtendedDitherPortable, MatchesExactArithmetic) {
    for (const reference::DitherCase& k : reference::kDitherCases) {
        const double out = doubleFromBits(k.out);
        EXPECT_TRUE(sameBits(floatFromBits(k.extendedForm), ditherToFloatExtendedPortable(out, k.noise)))
            << std::hexfloat << out << " noise " << k.noise;
    }
}

// A double within half a float step below 2^-126 rounds to 2^-126 with and
// without x86's flush-to-zero; ARM's flush-to-zero, which judges tininess
// before rounding, would make it zero, and the dither's exponent with it.
TEST(ExtendedDitherPortable, JustBelowTheSmallestNormalFloatRoundsUpUnderFlushToZero) {
    struct Case {
        double out;
        std::uint32_t noise;
    };
    const Case justBelow[] = {{0x1p-126 - 0x1p-151, 2147483647u}, {0x1p-126 - 0x1p-160, 2147483647u},
                              {0x1p-126 - 0x1p-160, 1u},          {0x1p-126 - 0x1p-160, 0xFFFFFFFFu},
                              {std::nextafter(0x1p-126, 0.0), 5u}};
    for (const bool flushing : {false, true}) {
        std::optional<FlushToZero> modes;
        if (flushing) modes.emplace();
        for (const Case& c : justBelow) {
            for (const double out : {c.out, -c.out}) {
                const float expected = out < 0 ? -0x1p-126f : 0x1p-126f;
                EXPECT_TRUE(sameBits(expected, roundToFloatAsX86(out))) << std::hexfloat << out;
                EXPECT_TRUE(sameBits(expected, ditherToFloatExtendedPortable(out, c.noise)))
                    << std::hexfloat << out << " noise " << c.noise << (flushing ? ", flushing" : "");
            }
        }
        // Tiny after rounding to 24 bits: zero when flushing; without, the
        // subnormal range's coarser steps still round it up to 2^-126.
        EXPECT_TRUE(sameBits(flushing ? 0.0f : 0x1p-126f, roundToFloatAsX86(0x1p-126 - 0x1p-151 - 0x1p-178)));
        EXPECT_TRUE(sameBits(flushing ? -0.0f : -0x1p-127f, roundToFloatAsX86(-0x1p-127)));
    }
}

#if defined(__x86_64__) || defined(__i386__)

static_assert(kHasExtendedPrecision, "x86 builds carry the x87 form to compare with");

using Generator = std::mt19937_64;

double fromBitsOf(std::uint64_t bits) { return doubleFromBits(bits); }

// The double halfway between a float and its upper neighbour.
double midpointAbove(float value) {
    return (static_cast<double>(value) + static_cast<double>(std::nextafter(value, INFINITY))) / 2;
}

// A double a few steps from a midpoint.
double nearMidpoint(float value, Generator& g) {
    const std::uint64_t bits = bitsOf(midpointAbove(value));
    return fromBitsOf(bits + (g() % 9) - 4);
}

float finiteFloat(Generator& g, int lowestField, int fields) {
    for (;;) {
        const auto raw = static_cast<std::uint32_t>(g());
        const auto field = static_cast<std::uint32_t>(lowestField) + static_cast<std::uint32_t>(g() % fields);
        const float value = floatFromBits((raw & 0x807FFFFFu) | (field << 23));
        if (std::isfinite(value) && value != std::nextafter(FLT_MAX, INFINITY)) return value;
    }
}

struct Family {
    const char* name;
    double (*make)(Generator&);
};

const Family kFamilies[] = {
    {"any double bit pattern", [](Generator& g) { return fromBitsOf(g()); }},
    {"near midpoints of normal floats", [](Generator& g) { return nearMidpoint(finiteFloat(g, 1, 253), g); }},
    {"near midpoints of subnormal floats and the smallest normals",
     [](Generator& g) { return nearMidpoint(finiteFloat(g, 0, 3), g); }},
    {"near midpoints below the largest floats", [](Generator& g) { return nearMidpoint(finiteFloat(g, 250, 4), g); }},
    {"around 2^-126", [](Generator& g) {
         const double value = 0x1p-126 + std::ldexp(static_cast<double>(static_cast<std::int64_t>(g() % 4096) - 2048), -162);
         return (g() & 1) != 0 ? value : -value;
     }},
    {"below the smallest float", [](Generator& g) { return std::ldexp(static_cast<double>(g() >> 11), -1100 + static_cast<int>(g() % 100)); }},
    {"beyond the largest float", [](Generator& g) { return std::ldexp(static_cast<double>(g() >> 11), 76 + static_cast<int>(g() % 895)); }},
    {"exact floats", [](Generator& g) { return static_cast<double>(finiteFloat(g, 0, 255)); }},
};

const double kSpecialOutputs[] = {0.0, -0.0, INFINITY, -INFINITY, std::numeric_limits<double>::quiet_NaN(),
                                  fromBitsOf(0x7FF0000000000001u), fromBitsOf(0xFFF8000000012345u), DBL_MAX, -DBL_MAX,
                                  DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, FLT_MAX, midpointAbove(FLT_MAX),
                                  midpointAbove(std::nextafter(FLT_MAX, 0.0f)), static_cast<double>(FLT_MIN),
                                  static_cast<double>(FLT_TRUE_MIN), midpointAbove(0.0f), 1.0, midpointAbove(1.0f)};

const std::uint32_t kSpecialNoise[] = {1u, 2u, 16386u, 2147483646u, 2147483647u, 2147483648u, 0xFFFFFFFEu, 0xFFFFFFFFu};

// The x87 form and the integer form of one pair, with the output and state named on failure.
::testing::AssertionResult sameForms(double out, std::uint32_t noise) {
    const ::testing::AssertionResult same = sameBits(ditherToFloatExtended(out, noise), ditherToFloatExtendedPortable(out, noise));
    if (same) return same;
    return ::testing::AssertionFailure() << same.message() << std::hexfloat << " for out " << out << " noise " << noise;
}

void compareForms(int pairsPerFamily) {
    for (const double out : kSpecialOutputs) {
        for (const std::uint32_t noise : kSpecialNoise) ASSERT_TRUE(sameForms(out, noise));
    }
    Generator g(20261225);
    for (const Family& family : kFamilies) {
        for (int i = 0; i < pairsPerFamily; ++i) {
            const double out = family.make(g);
            const std::uint32_t noise = i % 16 == 0 ? kSpecialNoise[(i / 16) % 8] : static_cast<std::uint32_t>(g() | 1u);
            ASSERT_TRUE(sameForms(out, noise)) << family.name;
        }
    }
}

TEST(ExtendedDitherPortable, MatchesTheX87Form) { compareForms(250000); }

TEST(ExtendedDitherPortable, MatchesTheX87FormUnderFlushToZero) {
    const FlushToZero modes;
    compareForms(250000);
}

// NaN payloads: both forms quiet a signalling NaN and keep what fits of the payload.
TEST(ExtendedDitherPortable, KeepsNaNPayloadsAsTheX87FormDoes) {
    for (const std::uint64_t bits : {0x7FF8000000000000u, 0x7FF0000020000000u, 0xFFF4000000000000u, 0x7FFFFFFFFFFFFFFFu}) {
        const double out = fromBitsOf(bits);
        EXPECT_EQ(bitsOf(ditherToFloatExtended(out, 12345u)), bitsOf(ditherToFloatExtendedPortable(out, 12345u)))
            << std::hex << bits;
    }
}

#endif

}  // namespace
}  // namespace tavelmorine::test
