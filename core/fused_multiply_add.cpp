/*
 * Computes a * b + c with a single rounding, on the CPU's FMA instruction where there is one and
 * in integers elsewhere. The integer route settles non-finite and zero operands first, then forms
 * the exact product and sum as wide significands with exponents, rounds once and packs the bits. A
 * function pointer set during static initialisation picks the route for later calls.
 */
#include "fused_multiply_add.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "wide_integer.h"

namespace tavelmorine {
namespace {

using namespace wide;

double fromBits(std::uint64_t bits) noexcept {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

double softwareFma(double a, double b, double c) noexcept {
    // Must precede the test of c: infinity times zero, or infinity plus the opposite infinity, has
    // to give NaN.
    if (!std::isfinite(a) || !std::isfinite(b)) return a * b + c;
    if (!std::isfinite(c)) return c;  // a finite product cannot change it
    if (a == 0.0 || b == 0.0) return a * b + c;  // exact zero product, IEEE zero signs
    if (c == 0.0) return a * b;                  // one rounding; keeps an underflowed sign

    const Term ta = termOf(a), tb = termOf(b);
    const Term product{multiply(ta.significand.lo, tb.significand.lo), ta.exponent + tb.exponent,
                       ta.negative != tb.negative};
    const Term addend = termOf(c);

    const Term total = sumInFrame(product, addend);
    const Wide sum = total.significand;
    const int frameExponent = total.exponent;
    const bool negative = total.negative;
    if (isZero(sum)) return 0.0;  // exact cancellation is +0 when rounding to nearest

    const int top = highestBit(sum);
    const int topExponent = top + frameExponent;
    // Below 2^-1022 the last place stays at 2^-1074, so a subnormal is rounded once, at its final
    // precision.
    int lsbExponent = topExponent >= -1022 ? topExponent - 52 : -1074;
    const int roundAt = lsbExponent - frameExponent;

    std::uint64_t kept;
    // The sum has no bits below the last place, so the shift is exact.
    if (roundAt <= 0) {
        kept = shiftLeft(sum, -roundAt).lo;
    } else {
        kept = shiftRight(sum, roundAt).lo;
        const bool half = bitAt(sum, roundAt - 1);
        const bool rest = anyBitBelow(sum, roundAt - 1);
        // Ties go to even: 5 and a half becomes 6, 4 and a half stays 4.
        if (half && (rest || (kept & 1u) != 0)) ++kept;
    }
    // Rounding up carried to 2^53; the bit shifted out is zero.
    if ((kept >> 53) != 0) {
        kept >>= 1;
        ++lsbExponent;
    }

    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if ((kept >> 52) == 0) return fromBits(sign | kept);  // subnormal, lsbExponent is -1074
    // For 1.0, lsbExponent is -52, giving 1023.
    const int biased = lsbExponent + 1075;
    if (biased >= 2047) return fromBits(sign | (std::uint64_t{0x7FF} << 52));
    return fromBits(sign | (static_cast<std::uint64_t>(biased) << 52) |
                    (kept & ((std::uint64_t{1} << 52) - 1)));
}

namespace {

using FmaFunction = double (*)(double, double, double) noexcept;

#if defined(__x86_64__) || defined(__i386__)
// Only this function is compiled with FMA instructions, so it may be called only after the CPU
// check.
__attribute__((target("fma"))) double hardwareFma(double a, double b, double c) noexcept {
    return __builtin_fma(a, b, c);
}

FmaFunction chooseFma() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") ? &hardwareFma : &softwareFma;
}
#elif defined(__aarch64__)
double hardwareFma(double a, double b, double c) noexcept { return __builtin_fma(a, b, c); }
FmaFunction chooseFma() noexcept { return &hardwareFma; }
#else
FmaFunction chooseFma() noexcept { return &softwareFma; }
#endif

// Decided once, when the module loads.
const FmaFunction selectedFma = chooseFma();

}  // namespace

double fusedMultiplyAdd(double a, double b, double c) noexcept { return selectedFma(a, b, c); }

bool fmaUsesHardware() noexcept { return selectedFma != &softwareFma; }

}  // namespace tavelmorine
