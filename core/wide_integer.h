#pragma once

#include <cstdint>
#include <cstring>

// 128-bit unsigned arithmetic from two 64-bit halves (the 32-bit Windows
// compiler has no native 128-bit type), for the exact software forms of the
// fused multiply-add and of the 80-bit dither.
namespace tavelmorine::wide {

struct Wide {
    std::uint64_t hi;
    std::uint64_t lo;
};

// The full 128-bit product.
inline Wide multiply(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

inline bool isZero(Wide v) noexcept { return v.hi == 0 && v.lo == 0; }

// Position of the highest set bit; -1 for zero.
inline int highestBit(Wide v) noexcept {
    if (v.hi != 0) return 127 - __builtin_clzll(v.hi);
    if (v.lo != 0) return 63 - __builtin_clzll(v.lo);
    return -1;
}

inline Wide shiftLeft(Wide v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 64) return {v.lo << (n - 64), 0};
    return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

inline Wide shiftRight(Wide v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, v.hi >> (n - 64)};
    return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

// True when any of the n lowest bits is set.
inline bool anyBitBelow(Wide v, int n) noexcept {
    if (n <= 0) return false;
    if (n >= 128) return !isZero(v);
    if (n >= 64) return v.lo != 0 || (n > 64 && (v.hi << (128 - n)) != 0);
    return (v.lo << (64 - n)) != 0;
}

inline bool bitAt(Wide v, int n) noexcept { return n >= 64 ? ((v.hi >> (n - 64)) & 1u) != 0 : ((v.lo >> n) & 1u) != 0; }

// Right shift that ORs every bit shifted out into bit 0 ("jamming"). With the
// other operand's bit 0 clear, the sum or difference is then the exact result
// rounded to odd at bit 0, which rounds correctly to any precision at least
// two bits coarser.
inline Wide shiftRightSticky(Wide v, int n) noexcept {
    Wide shifted = shiftRight(v, n);
    if (anyBitBelow(v, n)) shifted.lo |= 1u;
    return shifted;
}

inline Wide add(Wide a, Wide b) noexcept {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

inline Wide subtract(Wide a, Wide b) noexcept { return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo}; }

inline bool less(Wide a, Wide b) noexcept { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

// (negative ? -1 : 1) * significand * 2^exponent.
struct Term {
    Wide significand;
    int exponent;
    bool negative;
};

// A finite double as a term, exactly.
inline Term termOf(double x) noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) return {{0, fraction}, -1074, (bits >> 63) != 0};
    return {{0, fraction | (std::uint64_t{1} << 52)}, biased - 1075, (bits >> 63) != 0};
}

// a + b of two nonzero terms with significands below 2^125, in one
// fixed-point frame: the leading term's top bit at bit 125 (room for the
// carry), the result's exponent the weight of bit 0. The trailing term's bits
// below the frame are jammed into bit 0 (shiftRightSticky), so the sum rounds
// correctly to any precision its top 124 bits can hold. An exact cancellation
// leaves a zero significand.
inline Term sumInFrame(const Term& a, const Term& b) noexcept {
    constexpr int kFrameTop = 125;
    const bool aLeads = highestBit(a.significand) + a.exponent >= highestBit(b.significand) + b.exponent;
    const Term& lead = aLeads ? a : b;
    const Term& trail = aLeads ? b : a;
    const int leadShift = kFrameTop - highestBit(lead.significand);
    const Wide leading = shiftLeft(lead.significand, leadShift);
    const int frameExponent = lead.exponent - leadShift;
    const int trailShift = trail.exponent - frameExponent;
    const Wide trailing = trailShift >= 0 ? shiftLeft(trail.significand, trailShift)
                                          : shiftRightSticky(trail.significand, -trailShift);
    if (lead.negative == trail.negative) return {add(leading, trailing), frameExponent, lead.negative};
    if (less(leading, trailing)) return {subtract(trailing, leading), frameExponent, trail.negative};
    return {subtract(leading, trailing), frameExponent, lead.negative};
}

}  // namespace tavelmorine::wide
