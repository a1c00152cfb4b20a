// Two samples of a channel per vector, across time, for every x86 CPU (the
// 32-bit Windows build assumes no more than SSE2). Every operation is the
// literal form's, in its order; the one fused multiply-add is built from exact
// double arithmetic (see exactFusedMultiplyAdd), so no CPU without an FMA
// unit pays for an integer emulation on every sample.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_X86_KERNELS)

#include <emmintrin.h>

#include "channel_saturator.h"
#include "dither.h"
#include "fused_multiply_add.h"
#include "noise.h"
#include "stereo_block_literal.h"
#include "stereo_noise.h"

namespace tavelmorine::kernels {
namespace {

inline __m128i splat64(std::int64_t v) noexcept { return _mm_set_epi32(static_cast<int>(v >> 32), static_cast<int>(v), static_cast<int>(v >> 32), static_cast<int>(v)); }

// The biased exponent field of each double, in the low 32 bits of its lane.
inline __m128i exponentField(__m128d v) noexcept {
    return _mm_and_si128(_mm_srli_epi64(_mm_castpd_si128(v), 52), splat64(0x7FF));
}

// A 32-bit comparison result in the low half of each 64-bit lane, spread over the lane.
inline __m128d wholeLanes(__m128i low) noexcept {
    return _mm_castsi128_pd(_mm_shuffle_epi32(low, _MM_SHUFFLE(2, 2, 0, 0)));
}

inline __m128i above(__m128i field, int bound) noexcept { return _mm_cmpgt_epi32(field, _mm_set1_epi32(bound)); }
inline __m128i below(__m128i field, int bound) noexcept { return _mm_cmpgt_epi32(_mm_set1_epi32(bound), field); }

inline __m128d select(__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept {
    return _mm_or_pd(_mm_and_pd(mask, ifTrue), _mm_andnot_pd(mask, ifFalse));
}

inline void twoSum(__m128d a, __m128d b, __m128d& sum, __m128d& error) noexcept {
    sum = _mm_add_pd(a, b);
    const __m128d bVirtual = _mm_sub_pd(sum, a);
    const __m128d aVirtual = _mm_sub_pd(sum, bVirtual);
    error = _mm_add_pd(_mm_sub_pd(a, aVirtual), _mm_sub_pd(b, bVirtual));
}

inline void split(__m128d a, __m128d& high, __m128d& low) noexcept {
    const __m128d scaled = _mm_mul_pd(a, _mm_set1_pd(134217729.0));  // 2^27 + 1
    high = _mm_sub_pd(scaled, _mm_sub_pd(scaled, a));
    low = _mm_sub_pd(a, high);
}

// a * b + z rounded once, from exact double arithmetic:
//   uh + ul = a * b exactly (Dekker's product),
//   sh + sl = uh + z exactly, th + tl = sl + ul exactly (Knuth's two-sum),
//   so a * b + z = sh + (th + tl). Let v be th + tl rounded to odd: th when
//   tl is 0 or th's last bit is 1, else th's neighbour towards tl (whose last
//   bit is 1). The result is sh + v rounded to nearest.
// Why that is exact: if tl = 0, sh + v is the exact sum. Otherwise, with u the
// unit in the last place of v, v is an odd multiple of u and th + tl lies
// strictly between v and an even multiple of u. If sh is a multiple of 2u, the
// exact sum and sh + v are separated by no multiple of 2u; if moreover every
// midpoint between doubles near the result is a multiple of 2u, no rounding
// boundary lies between them and both round alike. With E the exponent field,
// E(v) <= E(th) + 1, so E(sh) >= E(th) + 2 gives the first condition and
// E(result) >= E(th) + 4 the second (the finest midpoint spacing near a result
// r is ulp(r) / 4). Dekker's product and the sums are exact when no step
// overflows or underflows: |a| and |b| within 2^-480 .. 2^480 and |z| below
// 2^900. Lanes outside these bounds, or failing the conditions (a cancellation
// within 2^-50 of zero), take the integer emulation instead.
inline __m128d exactFusedMultiplyAdd(__m128d a, __m128d b, __m128d z) noexcept {
    __m128d ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const __m128d uh = _mm_mul_pd(a, b);
    const __m128d ul = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), uh), _mm_mul_pd(ah, bl)), _mm_mul_pd(al, bh)),
        _mm_mul_pd(al, bl));
    __m128d sh, sl, th, tl;
    twoSum(uh, z, sh, sl);
    twoSum(sl, ul, th, tl);

    const __m128i thBits = _mm_castpd_si128(th);
    const __m128i one = splat64(1);
    const __m128i even = _mm_sub_epi64(_mm_and_si128(thBits, one), one);  // all ones when the last bit is 0
    const __m128d inexact = _mm_cmpneq_pd(tl, _mm_setzero_pd());
    // +1 moves away from zero (tl of th's sign), -1 towards it.
    const __m128i opposite = _mm_srli_epi64(_mm_xor_si128(thBits, _mm_castpd_si128(tl)), 63);
    const __m128i towardsTl = _mm_sub_epi64(one, _mm_add_epi64(opposite, opposite));
    const __m128i nudge = _mm_and_si128(towardsTl, _mm_and_si128(even, _mm_castpd_si128(inexact)));
    const __m128d v = _mm_castsi128_pd(_mm_add_epi64(thBits, nudge));
    const __m128d result = _mm_add_pd(sh, v);

    const __m128i aField = exponentField(a), bField = exponentField(b), zField = exponentField(z);
    const __m128i inRange = _mm_and_si128(
        _mm_and_si128(_mm_and_si128(above(aField, 1023 - 481), below(aField, 1023 + 481)),
                      _mm_and_si128(above(bField, 1023 - 481), below(bField, 1023 + 481))),
        below(zField, 1023 + 900));
    const __m128i thField = exponentField(th);
    const __m128i separated = _mm_and_si128(_mm_cmpgt_epi32(exponentField(sh), _mm_add_epi32(thField, _mm_set1_epi32(1))),
                                            _mm_cmpgt_epi32(exponentField(result), _mm_add_epi32(thField, _mm_set1_epi32(3))));
    const __m128d exact =
        _mm_and_pd(wholeLanes(inRange), _mm_or_pd(_mm_andnot_pd(inexact, _mm_castsi128_pd(_mm_set1_epi32(-1))),
                                                  wholeLanes(separated)));
    const int hard = _mm_movemask_pd(exact) ^ 3;
    if (hard == 0) return result;

    alignas(16) double lanesA[2], lanesB[2], lanesZ[2], lanesResult[2];
    _mm_store_pd(lanesA, a);
    _mm_store_pd(lanesB, b);
    _mm_store_pd(lanesZ, z);
    _mm_store_pd(lanesResult, result);
    for (int lane = 0; lane < 2; ++lane) {
        if ((hard >> lane) & 1) lanesResult[lane] = softwareFma(lanesA[lane], lanesB[lane], lanesZ[lane]);
    }
    return _mm_load_pd(lanesResult);
}

struct History {
    __m128d h[4];  // lane 1 holds the value of the latest sample
};

inline History loadHistory(const ChannelState& state) noexcept {
    return {{_mm_set1_pd(state.history[0]), _mm_set1_pd(state.history[1]), _mm_set1_pd(state.history[2]),
             _mm_set1_pd(state.history[3])}};
}

inline void storeHistory(const History& history, ChannelState& state) noexcept {
    for (int j = 0; j < 4; ++j) _mm_storeh_pd(&state.history[j], history.h[j]);
}

// [previous lane 1, current lane 0]: each sample's predecessor.
inline __m128d predecessors(__m128d previous, __m128d current) noexcept {
    return _mm_shuffle_pd(previous, current, 1);
}

inline __m128d absolute(__m128d v) noexcept { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }

// Two generator states as exact doubles, minus 2^31.
inline __m128d centredStates(const std::uint32_t* noise) noexcept {
    const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(noise));
    return _mm_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(static_cast<int>(0x80000000u))));
}

inline __m128d guard(__m128d sample, const std::uint32_t* noise) noexcept {
    const __m128d quiet = _mm_cmplt_pd(absolute(sample), _mm_set1_pd(kGuardThreshold));
    if (_mm_movemask_pd(quiet) == 0) return sample;
    const __m128d state = _mm_add_pd(centredStates(noise), _mm_set1_pd(2147483648.0));
    return select(quiet, _mm_mul_pd(state, _mm_set1_pd(kGuardScale)), sample);
}

inline __m128d saturate(__m128d sample, __m128d drive, History& history) noexcept {
    const __m128d x = _mm_mul_pd(sample, drive);
    const __m128d b = _mm_mul_pd(x, x);
    const __m128d a = _mm_mul_pd(b, _mm_set1_pd(kCurveCoefficient));
    const __m128d y = exactFusedMultiplyAdd(a, b, x);
    const __m128d q = _mm_div_pd(y, drive);

    const __m128d h0 = _mm_sub_pd(sample, q);
    const __m128d h1 = _mm_sub_pd(predecessors(history.h[0], h0), h0);
    const __m128d h2 = _mm_sub_pd(predecessors(history.h[1], h1), h1);
    const __m128d h3 = _mm_sub_pd(predecessors(history.h[2], h2), h2);
    const __m128d h4 = _mm_sub_pd(predecessors(history.h[3], h3), h3);
    history = {{h0, h1, h2, h3}};

    const __m128d second =
        _mm_add_pd(_mm_mul_pd(absolute(h2), _mm_set1_pd(kSecondDifferenceWeight)), _mm_set1_pd(kGainBase));
    const __m128d third = _mm_sub_pd(second, _mm_mul_pd(absolute(h3), _mm_set1_pd(kThirdDifferenceWeight)));
    const __m128d gain = _mm_add_pd(third, _mm_mul_pd(absolute(h4), _mm_set1_pd(kFourthDifferenceWeight)));
    return _mm_mul_pd(q, gain);
}

// See the AVX2 form: 2^(e+62) from the exponent bits of the float widened
// back to double, 2^62 for zero, and a harmless finite step for infinity and NaN.
template <bool MayBeZero>
inline __m128 dither(__m128d out, const std::uint32_t* noise) noexcept {
    const __m128d widened = _mm_cvtps_pd(_mm_cvtpd_ps(out));
    const __m128d power = _mm_and_pd(widened, _mm_castsi128_pd(splat64(0x7FF0000000000000)));
    __m128d step = _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(power), splat64(std::int64_t{kExponentOffset + 1} << 52)));
    if constexpr (MayBeZero) {
        step = select(_mm_cmpeq_pd(power, _mm_setzero_pd()), _mm_set1_pd(0x1p62), step);
    }
    const __m128d term = _mm_mul_pd(_mm_add_pd(centredStates(noise), _mm_set1_pd(1.0)), _mm_set1_pd(kDitherScale));
    return _mm_cvtpd_ps(_mm_add_pd(out, _mm_mul_pd(step, term)));
}

inline __m128d load(const float* p) noexcept {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m128d load(const double* p) noexcept { return _mm_loadu_pd(p); }

inline void storeFloats(float* p, __m128 v) noexcept {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

template <bool Saturating, typename Sample>
void processChunk(const Sample* inLeft, const Sample* inRight, Sample* outLeft, Sample* outRight, int frames,
                  __m128d drive, const StereoNoise& noise, History& historyLeft, History& historyRight) noexcept {
    for (int i = 0; i < frames; i += 2) {
        __m128d left = guard(load(inLeft + i), noise.left + i);
        __m128d right = guard(load(inRight + i), noise.right + i);
        if constexpr (Saturating) {
            left = saturate(left, drive, historyLeft);
            right = saturate(right, drive, historyRight);
        }
        if constexpr (sizeof(Sample) == sizeof(float)) {
            // Unsaturated, a guarded sample is at least 1.18e-23 or NaN: never a float zero.
            const __m128 l = dither<Saturating>(left, noise.left + i + 1);
            const __m128 r = dither<Saturating>(right, noise.right + i + 1);
            storeFloats(outLeft + i, l);
            storeFloats(outRight + i, r);
        } else {
            _mm_storeu_pd(outLeft + i, left);
            _mm_storeu_pd(outRight + i, right);
        }
    }
}

template <typename Sample>
void processBlock(const Sample* const* inputs, Sample* const* outputs, std::int32_t frames, float asym,
                  ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const bool saturating = drive != 0.0;
    const __m128d driveVector = _mm_set1_pd(drive);
    History historyLeft = loadHistory(left), historyRight = loadHistory(right);
    StereoNoise noise;
    const int vectorFrames = frames & ~1;
    for (int done = 0; done < vectorFrames;) {
        const int chunk = vectorFrames - done < kNoiseChunkFrames ? vectorFrames - done : kNoiseChunkFrames;
        runStereoNoise(left.noise, right.noise, chunk, noise);
        const Sample* inLeft = inputs[0] + done;
        const Sample* inRight = inputs[1] + done;
        Sample* outLeft = outputs[0] + done;
        Sample* outRight = outputs[1] + done;
        if (saturating) {
            processChunk<true>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise, historyLeft,
                               historyRight);
        } else {
            processChunk<false>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise, historyLeft,
                                historyRight);
        }
        done += chunk;
    }
    if (saturating && vectorFrames > 0) {
        storeHistory(historyLeft, left);
        storeHistory(historyRight, right);
    }
    if (vectorFrames < frames) {
        const Sample* tailIn[2] = {inputs[0] + vectorFrames, inputs[1] + vectorFrames};
        Sample* tailOut[2] = {outputs[0] + vectorFrames, outputs[1] + vectorFrames};
        if constexpr (sizeof(Sample) == sizeof(float)) {
            processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>(tailIn, tailOut, frames - vectorFrames, asym, left, right);
        } else {
            processStereoDoubleLiteral(tailIn, tailOut, frames - vectorFrames, asym, left, right);
        }
    }
}

}  // namespace

void processStereoFloatSse2(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                            ChannelState& left, ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

void processStereoDoubleSse2(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                             ChannelState& left, ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

}  // namespace tavelmorine::kernels

#endif
