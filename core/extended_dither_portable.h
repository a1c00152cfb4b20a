#pragma once

#include <cstdint>

namespace tavelmorine {

// The extended-precision dither evaluated exactly without an 80-bit type:
// the term (the state's distance from the centre times the 64-bit-significand
// value nearest to the dither scale) and the sum with out, each rounded to a
// 64-bit significand to nearest even, then to double and to float, bit for
// bit as the x87 unit does. Integer arithmetic only, so it gives the same
// bits on every processor and under every flush-to-zero mode; the two
// roundings to float are the processor's, under the caller's modes, with the
// result of x86's flush-to-zero where the processor would judge a value
// tiny before rounding (see roundToFloatAsX86). Real-time safe.
float ditherToFloatExtendedPortable(double out, std::uint32_t noise) noexcept;

// Double to float as x86's conversion gives it under the caller's modes:
// with flush-to-zero, x86 flushes a result only when it is tiny after
// rounding, so a double within half a float step below 2^-126 rounds to
// 2^-126 there, where ARM's flush-to-zero (tiny before rounding) gives zero.
// Without flush-to-zero both round it to 2^-126 anyway.
float roundToFloatAsX86(double value) noexcept;

}  // namespace tavelmorine
