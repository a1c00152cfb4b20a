#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace tavelmorine::test {

inline std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline std::uint32_t bitsOf(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline double doubleFromBits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline float floatFromBits(std::uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Bit equality, with every NaN equal to every other: a NaN's sign and payload
// depend on the operand order the compiler happened to choose.
template <typename T>
::testing::AssertionResult sameBits(T expected, T actual) {
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    if (bitsOf(expected) == bitsOf(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << "expected " << expected << " (0x" << std::hex
                                         << bitsOf(expected) << "), got " << actual << " (0x" << bitsOf(actual) << ")";
}

// The same length, and sameBits sample by sample.
template <typename T>
::testing::AssertionResult sameSamples(const std::vector<T>& expected, const std::vector<T>& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << expected.size() << " samples expected, got " << actual.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto same = sameBits(expected[i], actual[i]);
        if (!same) return same << " at sample " << i;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tavelmorine::test
