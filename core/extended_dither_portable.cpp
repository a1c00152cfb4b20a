#include "extended_dither_portable.h"

#include <cmath>
#include <cstring>

#include "dither.h"
#include "wide_integer.h"

namespace tavelmorine {
namespace {

using namespace wide;

// 3.553e-44 rounded to the nearest value with a 64-bit significand, the
// constant of the x87 form: kScaleSignificand * 2^kScaleExponent.
constexpr std::uint64_t kScaleSignificand = 0xCAD727366F70C47Du;
constexpr int kScaleExponent = -208;

// significand * 2^exponent; the significand's top bit is bit 63.
struct Extended {
    std::uint64_t significand;
    int exponent;
    bool negative;
};

// A nonzero significand * 2^exponent rounded to 64 significant bits, to
// nearest even: what the x87 unit keeps of every result at extended precision.
Extended roundToExtended(Wide significand, int exponent, bool negative) noexcept {
    const int top = highestBit(significand);
    if (top <= 63) return {significand.lo << (63 - top), exponent - (63 - top), negative};
    int dropped = top - 63;
    std::uint64_t kept = shiftRight(significand, dropped).lo;
    const bool half = bitAt(significand, dropped - 1);
    const bool rest = anyBitBelow(significand, dropped - 1);
    if (half && (rest || (kept & 1u) != 0)) {
        ++kept;
        if (kept == 0) {  // carried out to 2^64
            kept = std::uint64_t{1} << 63;
            ++dropped;
        }
    }
    return {kept, exponent + dropped, negative};
}

double fromBits(std::uint64_t bits) noexcept {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The extended value rounded to double, to nearest even, subnormal and
// overflowing results included: the x87 unit's store of an extended value
// to a double.
double roundToDouble(const Extended& value) noexcept {
    const int topExponent = value.exponent + 63;
    int lsbExponent = topExponent >= -1022 ? topExponent - 52 : -1074;
    const int dropped = lsbExponent - value.exponent;  // 11 or more
    const std::uint64_t m = value.significand;
    std::uint64_t kept = 0;
    bool half = false, rest = false;
    if (dropped > 64) {
        rest = true;
    } else if (dropped == 64) {
        half = true;  // the top bit
        rest = (m << 1) != 0;
    } else {
        kept = m >> dropped;
        half = ((m >> (dropped - 1)) & 1u) != 0;
        rest = (m & ((std::uint64_t{1} << (dropped - 1)) - 1)) != 0;
    }
    if (half && (rest || (kept & 1u) != 0)) ++kept;
    if ((kept >> 53) != 0) {
        kept >>= 1;
        ++lsbExponent;
    }
    const std::uint64_t sign = value.negative ? std::uint64_t{1} << 63 : 0;
    if ((kept >> 52) == 0) return fromBits(sign | kept);  // subnormal or zero
    const int biased = lsbExponent + 1075;
    if (biased >= 2047) return fromBits(sign | (std::uint64_t{0x7FF} << 52));
    return fromBits(sign | (static_cast<std::uint64_t>(biased) << 52) | (kept & ((std::uint64_t{1} << 52) - 1)));
}

// out + scaled, exactly, rounded once to 64 significant bits; out finite and
// nonzero. A sum that cancels exactly is +0, as when rounding to nearest.
double sumRoundedToDouble(double out, const Extended& scaled) noexcept {
    const Term sum = sumInFrame(termOf(out), {{0, scaled.significand}, scaled.exponent, scaled.negative});
    if (isZero(sum.significand)) return 0.0;
    return roundToDouble(roundToExtended(sum.significand, sum.exponent, sum.negative));
}

}  // namespace

float roundToFloatAsX86(double value) noexcept {
    const double magnitude = std::fabs(value);
    if (magnitude >= 0x1p-126 - 0x1p-151 && magnitude < 0x1p-126) return std::signbit(value) ? -0x1p-126f : 0x1p-126f;
    return static_cast<float>(value);
}

float ditherToFloatExtendedPortable(double out, std::uint32_t noise) noexcept {
    const float rounded = roundToFloatAsX86(out);
    if (!std::isfinite(out)) return rounded;  // a finite term leaves infinity and NaN as they are
    int exponent = 0;
    if (rounded != 0.0f && std::isfinite(rounded)) std::frexp(rounded, &exponent);

    // Zero told from the bits: under denormals-are-zero a comparison would
    // take a subnormal out for zero, which the x87 unit does not. The empty
    // asm hides where the bits came from, or the compiler (clang does) turns
    // the test back into that comparison, assuming no such mode.
    std::uint64_t outBits;
    std::memcpy(&outBits, &out, sizeof outBits);
    asm("" : "+r"(outBits));
    const bool outIsZero = (outBits << 1) == 0;

    // The distance from the centre is exact; zero makes the term +0.
    const std::int64_t distance = static_cast<std::int64_t>(noise) - 2147483647;
    if (distance == 0) return roundToFloatAsX86(outIsZero ? 0.0 : out);
    const bool negative = distance < 0;
    const auto magnitude = static_cast<std::uint64_t>(negative ? -distance : distance);
    Extended scaled = roundToExtended(multiply(magnitude, kScaleSignificand), kScaleExponent, negative);
    scaled.exponent += exponent + kExponentOffset;  // times 2^(e+62), exactly

    const double dithered = outIsZero ? roundToDouble(scaled) : sumRoundedToDouble(out, scaled);
    return roundToFloatAsX86(dithered);
}

}  // namespace tavelmorine
