#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "extended_dither_portable.h"

namespace tavelmorine {

inline constexpr double kDitherCentre = 2147483647.0;
inline constexpr double kDitherScale = 3.553e-44;
inline constexpr int kExponentOffset = 62;

// Base-2 exponent of a float as frexp reports it; 0 for zero, infinity and NaN
// (frexp leaves the exponent unspecified for the last two on some C libraries).
inline int floatExponent(float value) noexcept {
    if (value == 0.0f || !std::isfinite(value)) return 0;
    int exponent = 0;
    std::frexp(static_cast<double>(value), &exponent);
    return exponent;
}

// 2^(exponent + 62) exactly: ldexp is exact here on every C library, which a
// general-purpose pow is not obliged to be. What the product runs.
inline double ditherStep(int exponent) noexcept {
    return std::ldexp(1.0, exponent + kExponentOffset);
}

// 2^(exponent + 62) as the dither is written down: pow of 2 to the shifted
// exponent. The same value wherever pow is exact on powers of two, which the
// tests check for every exponent a float can have (-148 to 128) on each build.
inline double ditherStepFromPow(int exponent) noexcept {
    return std::pow(2.0, static_cast<double>(exponent + kExponentOffset));
}

using DitherStepFunction = double (*)(int) noexcept;

// Adds a noise term scaled to the output's own float exponent, far below its
// last bit, then rounds to float. Only values near a float midpoint move.
template <DitherStepFunction Step>
inline float ditherToFloatUsing(double out, std::uint32_t noise) noexcept {
    const int exponent = floatExponent(static_cast<float>(out));
    const double term = (static_cast<double>(noise) - kDitherCentre) * kDitherScale;
    const double step = Step(exponent);
    const double dithered = out + step * term;
    return static_cast<float>(dithered);
}

inline float ditherToFloat(double out, std::uint32_t noise) noexcept {
    return ditherToFloatUsing<ditherStep>(out, noise);
}

// True when long double is the 80-bit x87 format with a 64-bit significand.
inline constexpr bool kHasExtendedPrecision = LDBL_MANT_DIG == 64;

// The extended-precision form of the dither: the term and the sum formed in
// 80-bit extended precision, then rounded to double and to float. Where long
// double is another format (128-bit on ARM), the same roundings are carried
// out exactly in integer arithmetic (extended_dither_portable.h), whose step
// is exact as both step functions are. Step as in ditherToFloatUsing: the
// literal form of the one-channel kernel uses pow, everything else ldexp.
template <DitherStepFunction Step>
inline float ditherToFloatExtendedUsing(double out, std::uint32_t noise) noexcept {
    if constexpr (kHasExtendedPrecision) {
        constexpr long double kExtendedDitherScale = 3.553e-44L;
        const float rounded = static_cast<float>(out);
        int exponent = 0;
        if (rounded != 0.0f && std::isfinite(rounded)) std::frexp(rounded, &exponent);
        const double difference = static_cast<double>(noise) - kDitherCentre;
        const long double term = static_cast<long double>(difference) * kExtendedDitherScale;
        const long double scaled = term * static_cast<long double>(Step(exponent));
        const long double dithered = static_cast<long double>(out) + scaled;
        return static_cast<float>(static_cast<double>(dithered));
    } else {
        return ditherToFloatExtendedPortable(out, noise);
    }
}

inline float ditherToFloatExtended(double out, std::uint32_t noise) noexcept {
    return ditherToFloatExtendedUsing<ditherStep>(out, noise);
}

}  // namespace tavelmorine
