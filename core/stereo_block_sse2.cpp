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
#include "sse2_fused_multiply_add.h"

namespace tavelmorine::kernels {
namespace {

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
// back to double, and 2^62 for zero, infinity and NaN, so that no term is
// ever subnormal.
template <bool MayBeZero>
inline __m128 dither(__m128d out, const std::uint32_t* noise) noexcept {
    const __m128d widened = _mm_cvtps_pd(_mm_cvtpd_ps(out));
    const __m128d infinity = _mm_castsi128_pd(splat64(0x7FF0000000000000));
    const __m128d power = _mm_and_pd(widened, infinity);
    __m128d step = _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(power), splat64(std::int64_t{kExponentOffset + 1} << 52)));
    __m128d special = _mm_cmpeq_pd(power, infinity);
    if constexpr (MayBeZero) special = _mm_or_pd(special, _mm_cmpeq_pd(power, _mm_setzero_pd()));
    step = select(special, _mm_set1_pd(0x1p62), step);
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
