#pragma once

// The curve and the dither of the vector paths, written once over a vector
// operations layer (vector_ops_sse2.h, vector_ops_avx2.h, vector_ops_neon.h).
// A vector holds consecutive samples of one channel, across time: the curve's
// h0 depends only on its own sample and h1..h4 are differences of earlier
// values with no feedback, so each difference is one vector subtraction from
// a lane-shifted copy. Every operation is the literal form's, in its order, so
// every bit matches.
//
// A kernel file includes its operations header first: that header names, in
// TAVELMORINE_VECTOR_INLINE, the attributes its instruction set needs. The
// templates here have internal linkage, so each file's instantiations are its
// own and carry only that file's attributes.
#include <cstdint>

#include "channel_saturator.h"
#include "channel_state.h"
#include "dither.h"
#include "noise.h"

#if !defined(TAVELMORINE_VECTOR_INLINE)
#error "include a vector operations header before vector_curve.h"
#endif

namespace tavelmorine::kernels {
namespace {

template <typename Ops>
struct History {
    typename Ops::Vector h[4];  // the last lane holds the value of the latest sample
};

template <typename Ops>
TAVELMORINE_VECTOR_INLINE History<Ops> loadHistory(const ChannelState& state) noexcept {
    return {{Ops::set(state.history[0]), Ops::set(state.history[1]), Ops::set(state.history[2]),
             Ops::set(state.history[3])}};
}

template <typename Ops>
TAVELMORINE_VECTOR_INLINE void storeHistory(const History<Ops>& history, ChannelState& state) noexcept {
    for (int j = 0; j < 4; ++j) state.history[j] = Ops::latest(history.h[j]);
}

// The denormal guard: samples below the threshold in magnitude become the
// generator's state before them, scaled. Branching, the replacement is only
// formed when some sample needs it, which ordinary audio never does.
template <typename Ops, bool Branching = true>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector guarded(typename Ops::Vector sample, const std::uint32_t* noise) noexcept {
    const typename Ops::Mask quiet = Ops::lessThan(Ops::absolute(sample), Ops::set(kGuardThreshold));
    if constexpr (Branching) {
        if (!Ops::anyLane(quiet)) return sample;
    }
    const typename Ops::Vector state = Ops::add(Ops::centredStates(noise), Ops::set(2147483648.0));
    return Ops::select(quiet, Ops::mul(state, Ops::set(kGuardScale)), sample);
}

// The curve up to the quotient: q = fma(x*x*k, x*x, x) / drive with x =
// sample * drive, and the part it removed, h0 = sample - q.
template <typename Ops>
struct Quotient {
    typename Ops::Vector q, h0;
};

template <typename Ops>
TAVELMORINE_VECTOR_INLINE Quotient<Ops> quotient(typename Ops::Vector sample, typename Ops::Vector drive) noexcept {
    const typename Ops::Vector x = Ops::mul(sample, drive);
    const typename Ops::Vector b = Ops::mul(x, x);
    const typename Ops::Vector a = Ops::mul(b, Ops::set(kCurveCoefficient));
    const typename Ops::Vector y = Ops::fusedMultiplyAdd(a, b, x);
    const typename Ops::Vector q = Ops::div(y, drive);
    return {q, Ops::sub(sample, q)};
}

template <typename Ops>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector gainScaled(typename Ops::Vector q, typename Ops::Vector h2,
                                                           typename Ops::Vector h3, typename Ops::Vector h4) noexcept {
    const typename Ops::Vector second =
        Ops::add(Ops::mul(Ops::absolute(h2), Ops::set(kSecondDifferenceWeight)), Ops::set(kGainBase));
    const typename Ops::Vector third = Ops::sub(second, Ops::mul(Ops::absolute(h3), Ops::set(kThirdDifferenceWeight)));
    const typename Ops::Vector gain = Ops::add(third, Ops::mul(Ops::absolute(h4), Ops::set(kFourthDifferenceWeight)));
    return Ops::mul(q, gain);
}

// The differences of a vector of h0 values, each reaching back into the
// previous vector's through history, which then holds this vector's.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector gainScaled(typename Ops::Vector q, typename Ops::Vector h0,
                                                           History<Ops>& history) noexcept {
    const typename Ops::Vector h1 = Ops::sub(Ops::predecessors(history.h[0], h0), h0);
    const typename Ops::Vector h2 = Ops::sub(Ops::predecessors(history.h[1], h1), h1);
    const typename Ops::Vector h3 = Ops::sub(Ops::predecessors(history.h[2], h2), h2);
    const typename Ops::Vector h4 = Ops::sub(Ops::predecessors(history.h[3], h3), h3);
    history = {{h0, h1, h2, h3}};
    return gainScaled<Ops>(q, h2, h3, h4);
}

// The paths that store a chunk's h0 values (h0 points at a vector's, aligned,
// with those of at least three samples before it in front): from the fifth
// sample of a block on, every difference the history would hold is the same
// subtraction of h0 values of the block, operand for operand, so the same
// bits. So h1 and h2 follow from a vector's h0 and the two before it with no
// shuffle; h3 and h4 still take their predecessors' values from the previous
// vector (history.h[2] and h[3]), which keeps the additions down to five per
// vector. history.h[0] and h[1] are left as they were.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector gainScaledFrom(const double* h0, typename Ops::Vector q,
                                                               History<Ops>& history) noexcept {
    const typename Ops::Vector h00 = Ops::loadAligned(h0), h01 = Ops::load(h0 - 1), h02 = Ops::load(h0 - 2);
    const typename Ops::Vector h1 = Ops::sub(h01, h00);
    const typename Ops::Vector h2 = Ops::sub(Ops::sub(h02, h01), h1);
    const typename Ops::Vector h3 = Ops::sub(Ops::predecessors(history.h[2], h2), h2);
    const typename Ops::Vector h4 = Ops::sub(Ops::predecessors(history.h[3], h3), h3);
    history.h[2] = h2;
    history.h[3] = h3;
    return gainScaled<Ops>(q, h2, h3, h4);
}

// The history after the vector whose h0 values h0 points at, all formed from
// stored h0 values as above.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE History<Ops> historyFrom(const double* h0) noexcept {
    const typename Ops::Vector h00 = Ops::loadAligned(h0), h01 = Ops::load(h0 - 1), h02 = Ops::load(h0 - 2);
    const typename Ops::Vector h03 = Ops::load(h0 - 3);
    // hK of the samples j steps earlier: hKj.
    const typename Ops::Vector h10 = Ops::sub(h01, h00), h11 = Ops::sub(h02, h01), h12 = Ops::sub(h03, h02);
    const typename Ops::Vector h20 = Ops::sub(h11, h10), h21 = Ops::sub(h12, h11);
    return {{h00, h10, h20, Ops::sub(h21, h20)}};
}

// One vector of guarded samples through the whole curve.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector saturated(typename Ops::Vector sample, typename Ops::Vector drive,
                                                          History<Ops>& history) noexcept {
    const Quotient<Ops> result = quotient<Ops>(sample, drive);
    return gainScaled<Ops>(result.q, result.h0, history);
}

// The dither's sum before its rounding to float: out plus the noise term
// scaled by 2^(e+62), with e the float exponent of out as frexp reports it.
// Masking sign and fraction of the float widened back to double leaves
// 2^(e-1), and adding 63 to its exponent field makes it 2^(e+62) exactly.
// Zero has e = 0 and takes 2^62 instead. Infinity and NaN (a NaN or infinite
// result, or a finite one beyond the float range) have e = 0 too, but any
// finite step leaves them as they are: their masked value, the infinity
// pattern, turns into a step so tiny that the term is subnormal. Where
// subnormal arithmetic takes a slow path (Ops::kSlowSubnormals) they take
// 2^62 as well, so that they cost what ordinary samples do.
// MayBeZero false: no lane of out rounds to a float zero.
template <typename Ops, bool MayBeZero>
TAVELMORINE_VECTOR_INLINE typename Ops::Vector ditherSum(typename Ops::Vector out, const std::uint32_t* noise) noexcept {
    const typename Ops::Vector widened = Ops::widen(Ops::toFloats(out));
    const typename Ops::Vector infinity = Ops::fromBits(0x7FF0000000000000);
    const typename Ops::Vector power = Ops::bitAnd(widened, infinity);
    typename Ops::Vector step = Ops::addBits(power, std::int64_t{kExponentOffset + 1} << 52);
    if constexpr (Ops::kSlowSubnormals) {
        typename Ops::Mask special = Ops::equal(power, infinity);
        if constexpr (MayBeZero) special = Ops::either(special, Ops::equal(power, Ops::zero()));
        step = Ops::select(special, Ops::set(0x1p62), step);
    } else if constexpr (MayBeZero) {
        step = Ops::select(Ops::equal(power, Ops::zero()), Ops::set(0x1p62), step);
    }
    // (double)n - 2147483647 exactly: the centred state plus one.
    const typename Ops::Vector term =
        Ops::mul(Ops::add(Ops::centredStates(noise), Ops::set(1.0)), Ops::set(kDitherScale));
    return Ops::add(out, Ops::mul(step, term));
}

// The float form's dither, noise holding the states after the samples.
template <typename Ops, bool MayBeZero>
TAVELMORINE_VECTOR_INLINE typename Ops::Floats dithered(typename Ops::Vector out, const std::uint32_t* noise) noexcept {
    return Ops::toFloats(ditherSum<Ops, MayBeZero>(out, noise));
}

// Lanes whose double-form dither cannot stand for the 80-bit one.
//
// The 80-bit form rounds out + p * t (t formed with the 80-bit scale) to 64
// bits and then to double: within a little over half a unit in the last
// place of the double (ulp) of the exact sum. The double form's sum is within
// half an ulp plus a negligible term error (|p * t| is at most about 3.2 ulp,
// the scales differ by 2^-54 relative). So the two doubles lie at most one
// ulp apart, and both round to the same float unless one of them lies within
// an ulp of a float midpoint. A midpoint of a normal float is a double whose
// low 29 significand bits read exactly 2^28; lanes within 4 of that pattern
// go exact. So do lanes whose out is below 2^-125 in magnitude (zero, and
// floats that round to subnormals or are flushed to zero: there the rounding
// and the exponent depend on the denormal modes). A non-finite sum never
// matches the pattern by construction of its operands: infinities have zero
// low bits, NaNs keep out's payload, which the 80-bit form keeps too.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE int needsExactDither(typename Ops::Vector out, typename Ops::Vector sum) noexcept {
    const typename Ops::Mask tiny = Ops::lessThan(Ops::absolute(out), Ops::set(0x1p-125));
    return Ops::laneBits(Ops::either(Ops::nearFloatMidpoint(sum), tiny));
}

// The extended-precision form's dither, formed in double precision and
// checked: lanes whose float could differ from the 80-bit form's take the
// exact scalar dither.
template <typename Ops>
TAVELMORINE_VECTOR_INLINE typename Ops::Floats ditheredExtended(typename Ops::Vector out,
                                                                 const std::uint32_t* noise) noexcept {
    const typename Ops::Vector sum = ditherSum<Ops, true>(out, noise);
    const typename Ops::Floats rounded = Ops::toFloats(sum);
    const int exact = needsExactDither<Ops>(out, sum);
    if (exact == 0) return rounded;
    alignas(sizeof(typename Ops::Vector)) double outs[Ops::kLanes];
    alignas(16) float results[4];
    Ops::storeLanes(outs, out);
    Ops::storeLanes(results, rounded);
    for (int lane = 0; lane < Ops::kLanes; ++lane) {
        if ((exact >> lane) & 1) results[lane] = ditherToFloatExtended(outs[lane], noise[lane]);
    }
    return Ops::loadFloatLanes(results);
}

}  // namespace
}  // namespace tavelmorine::kernels
