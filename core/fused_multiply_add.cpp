#include "fused_multiply_add.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavelmorine {
namespace {

// A 128-bit unsigned integer from two 64-bit halves; the 32-bit Windows
// compiler has no native 128-bit type.
struct Wide {
    std::uint64_t hi;
    std::uint64_t lo;
};

Wide multiplyFull(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

int highestBit(Wide v) noexcept {
    if (v.hi != 0) return 127 - __builtin_clzll(v.hi);
    if (v.lo != 0) return 63 - __builtin_clzll(v.lo);
    return -1;
}

Wide shiftLeft(Wide v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 64) return {v.lo << (n - 64), 0};
    return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

Wide shiftRight(Wide v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, v.hi >> (n - 64)};
    return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

bool anyBitBelow(Wide v, int n) noexcept {
    if (n <= 0) return false;
    if (n >= 128) return v.hi != 0 || v.lo != 0;
    if (n >= 64) return v.lo != 0 || (n > 64 && (v.hi << (128 - n)) != 0);
    return (v.lo << (64 - n)) != 0;
}

bool bitAt(Wide v, int n) noexcept {
    return n >= 64 ? ((v.hi >> (n - 64)) & 1u) != 0 : ((v.lo >> n) & 1u) != 0;
}

// Right shift that ORs every bit shifted out into bit 0 ("jamming"). With the
// other operand's bit 0 clear, the sum or difference is then the exact result
// rounded to odd at bit 0, which rounds correctly to any coarser precision.
Wide shiftRightJam(Wide v, int n) noexcept {
    const bool lost = anyBitBelow(v, n);
    Wide shifted = shiftRight(v, n);
    if (lost) shifted.lo |= 1u;
    return shifted;
}

Wide add(Wide a, Wide b) noexcept {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

Wide subtract(Wide a, Wide b) noexcept {
    return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
}

bool less(Wide a, Wide b) noexcept { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

std::uint64_t bitsOf(double x) noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits) noexcept {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// value = (negative ? -1 : 1) * significand * 2^exponent, exactly.
struct Term {
    Wide significand;
    int exponent;
    bool negative;
};

Term unpack(double x) noexcept {
    const std::uint64_t bits = bitsOf(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    Term t{{0, fraction}, -1074, (bits >> 63) != 0};
    if (biased != 0) {
        t.significand.lo |= std::uint64_t{1} << 52;
        t.exponent = biased - 1075;
    }
    return t;
}

constexpr int kFrameTop = 125;  // leaves room for the carry of an addition

}  // namespace

double softwareFma(double a, double b, double c) noexcept {
    if (!std::isfinite(a) || !std::isfinite(b)) return a * b + c;
    if (!std::isfinite(c)) return c;  // a finite product cannot change it
    if (a == 0.0 || b == 0.0) return a * b + c;  // exact zero product, IEEE zero signs
    if (c == 0.0) return a * b;                  // one rounding; keeps an underflowed sign

    const Term ta = unpack(a), tb = unpack(b);
    const Term product{multiplyFull(ta.significand.lo, tb.significand.lo), ta.exponent + tb.exponent,
                       ta.negative != tb.negative};
    const Term addend = unpack(c);

    const bool productLeads = highestBit(product.significand) + product.exponent >=
                              highestBit(addend.significand) + addend.exponent;
    const Term& lead = productLeads ? product : addend;
    const Term& trail = productLeads ? addend : product;

    // Both terms in one fixed-point frame: the leading one's top bit at
    // kFrameTop, frameExponent the weight of bit 0.
    const int leadShift = kFrameTop - highestBit(lead.significand);
    const Wide leading = shiftLeft(lead.significand, leadShift);
    const int frameExponent = lead.exponent - leadShift;
    const int trailShift = trail.exponent - frameExponent;
    const Wide trailing = trailShift >= 0 ? shiftLeft(trail.significand, trailShift)
                                          : shiftRightJam(trail.significand, -trailShift);

    Wide sum;
    bool negative = lead.negative;
    if (lead.negative == trail.negative) {
        sum = add(leading, trailing);
    } else if (less(leading, trailing)) {
        sum = subtract(trailing, leading);
        negative = trail.negative;
    } else {
        sum = subtract(leading, trailing);
    }
    if (sum.hi == 0 && sum.lo == 0) return 0.0;  // exact cancellation is +0 when rounding to nearest

    const int top = highestBit(sum);
    const int topExponent = top + frameExponent;
    int lsbExponent = topExponent >= -1022 ? topExponent - 52 : -1074;
    const int roundAt = lsbExponent - frameExponent;

    std::uint64_t kept;
    if (roundAt <= 0) {
        kept = shiftLeft(sum, -roundAt).lo;
    } else {
        kept = shiftRight(sum, roundAt).lo;
        const bool half = bitAt(sum, roundAt - 1);
        const bool rest = anyBitBelow(sum, roundAt - 1);
        if (half && (rest || (kept & 1u) != 0)) ++kept;
    }
    if ((kept >> 53) != 0) {
        kept >>= 1;
        ++lsbExponent;
    }

    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if ((kept >> 52) == 0) return fromBits(sign | kept);  // subnormal, lsbExponent is -1074
    const int biased = lsbExponent + 1075;
    if (biased >= 2047) return fromBits(sign | (std::uint64_t{0x7FF} << 52));
    return fromBits(sign | (static_cast<std::uint64_t>(biased) << 52) |
                    (kept & ((std::uint64_t{1} << 52) - 1)));
}

namespace {

using FmaFunction = double (*)(double, double, double) noexcept;

#if defined(__x86_64__) || defined(__i386__)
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
