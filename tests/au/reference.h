// One channel as the Audio Unit renders it, written out from the arithmetic
// and sharing no code with the effect: the denormal guard, the saturator, the
// xorshift step and the dither with its term and sum in the 80-bit extended
// format, under the flush-to-zero and denormals-are-zero modes of the render
// call or without them. The modes are modelled, not switched on: the reference
// runs at the default control word, and the render tests can tell whether the
// unit really switched them on.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

// The dither's extended steps: long double where it is the 80-bit format;
// where it is binary128 (ARM), the same roundings to a 64-bit significand
// made from binary128 arithmetic.
#if LDBL_MANT_DIG == 64
inline long double roundToExtended(long double value) { return value; }
inline long double extendedSum(long double a, long double b) { return a + b; }
#elif LDBL_MANT_DIG == 113
// To nearest even on the 64-bit grid: adding 2^(e+49) leaves exactly that grid.
inline long double roundToExtended(long double value) {
    if (value == 0.0L || !std::isfinite(value)) return value;
    const long double shift = std::copysign(std::ldexp(1.0L, std::ilogb(value) + 49), value);
    return (value + shift) - shift;
}
// a + b rounded once to 64 bits: the binary128 sum and its exact error (two-sum);
// the error decides only when the binary128 sum lies on a 64-bit midpoint.
inline long double extendedSum(long double a, long double b) {
    const long double sum = a + b;
    const long double bPart = sum - a;
    const long double error = (a - (sum - bPart)) + (b - bPart);
    const long double rounded = roundToExtended(sum);
    if (error == 0.0L || sum == 0.0L) return rounded;
    const int e = std::ilogb(sum);
    if (std::fabs(sum - rounded) != std::ldexp(1.0L, e - 64)) return rounded;
    return roundToExtended(sum + std::copysign(std::ldexp(1.0L, e - 65), error));
}
#else
#error "the reference needs long double as the 80-bit format or binary128"
#endif

struct ChannelState {
    double history[4] = {0.0, 0.0, 0.0, 0.0};
    std::uint32_t noise = 0;
};

inline ChannelState seeded(std::uint32_t seed) {
    ChannelState state;
    state.noise = seed;
    return state;
}

enum class Modes {
    flushToZero,  // flush-to-zero and denormals-are-zero, as in a render call
    ieee,         // gradual underflow, as a direct call from a test sees it
};

// Denormals-are-zero on a float operand: a subnormal reads as a zero of its sign.
inline float readOperand(float value, Modes modes) {
    if (modes == Modes::flushToZero && std::fpclassify(value) == FP_SUBNORMAL)
        return std::signbit(value) ? -0.0f : 0.0f;
    return value;
}

// Rounding to float. Under flush-to-zero a result that is tiny after rounding
// to 24 bits with unbounded exponent becomes a zero of its sign; scaling by
// 2^100 first gives that rounding without meeting the subnormal range.
inline float roundToFloat(double value, Modes modes) {
    if (modes == Modes::flushToZero && std::fabs(value) < 0x1p-126) {
        const float unbounded = static_cast<float>(value * 0x1p100);
        if (unbounded != 0.0f && std::fabs(unbounded) < 0x1p-26f) return std::signbit(value) ? -0.0f : 0.0f;
    }
    return static_cast<float>(value);
}

// The modes act on double operations too, but behind the guard none of them
// meets or makes a subnormal: the guarded sample is at least 1.18e-23, a
// nonzero drive at least 2^-22, and every later quantity stays far above
// 2^-1022 or is exactly zero. So they show only in the float roundings above.
inline float processSample(ChannelState& state, float input, double drive, Modes modes) {
    double sample = readOperand(input, modes);
    if (std::fabs(sample) < 1.18e-23) sample = static_cast<double>(state.noise) * 1.18e-17;

    double out = sample;
    if (drive != 0.0) {
        const double x = sample * drive;
        const double b = x * x;
        const double a = b * -0.166666666666666;
        const double y = std::fma(a, b, x);
        const double q = y / drive;
        double h[5];
        h[0] = sample - q;
        for (int i = 1; i < 5; ++i) h[i] = state.history[i - 1] - h[i - 1];
        for (int i = 0; i < 4; ++i) state.history[i] = h[i];
        const double gain = ((std::fabs(h[2]) * 0.0618 + 1.0) - std::fabs(h[3]) * 0.05982) + std::fabs(h[4]) * 0.0206;
        out = q * gain;
    }

    std::uint32_t n = state.noise;
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    state.noise = n;

    // The exponent of out as a float, as frexp gives it; 0 for zero, infinity
    // and NaN. frexp on the widened float: the tests hook frexpf.
    const float rounded = roundToFloat(out, modes);
    int exponent = 0;
    if (rounded != 0.0f && std::isfinite(rounded)) std::frexp(static_cast<double>(rounded), &exponent);
    const double difference = static_cast<double>(n) - 2147483647.0;
    const long double term = roundToExtended(static_cast<long double>(difference) * roundToExtended(3.553e-44L));
    const long double scaled = term * std::ldexp(1.0L, exponent + 62);
    const long double sum = extendedSum(static_cast<long double>(out), scaled);
    return roundToFloat(static_cast<double>(sum), modes);
}

// frames of one channel at asym, continuing state.
inline std::vector<float> process(ChannelState& state, const float* input, std::uint32_t frames, float asym,
                                  Modes modes = Modes::flushToZero) {
    const double drive = (static_cast<double>(asym) - 0.5) * 8.0;
    std::vector<float> output(frames);
    for (std::uint32_t i = 0; i < frames; ++i) output[i] = processSample(state, input[i], drive, modes);
    return output;
}

// A test signal: a loud sine with exact zeros, tiny values and full-scale peaks.
inline std::vector<float> signal(std::size_t frames, double phase) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double value = 0.9 * std::sin(phase + 0.031 * static_cast<double>(i));
        if (i % 97 == 5) value = 0.0;
        if (i % 89 == 7) value = 1e-30;
        if (i % 101 == 9) value = i % 2 ? 1.0 : -1.0;
        samples[i] = static_cast<float>(value);
    }
    return samples;
}

}  // namespace reference
