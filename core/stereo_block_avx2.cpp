// Four samples of a channel per vector, across time. The curve's h0 depends
// only on its own sample and h1..h4 are differences of earlier values with no
// feedback, so each difference is one vector subtraction from a lane-shifted
// copy. Every operation is the literal form's, in its order, so every bit
// matches; the fused multiply-add is the CPU's, which rounds once.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2, so nothing they share with other files (inline
// functions of the headers) is ever emitted with instructions an older CPU
// lacks.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_X86_KERNELS)

#include <immintrin.h>

#include <cstring>

#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"
#include "stereo_block_literal.h"
#include "stereo_noise_avx2.h"

#define TAVELMORINE_AVX2 __attribute__((target("avx2,fma,bmi2")))
// Helpers are always inlined: a call per vector costs more than its work.
#define TAVELMORINE_AVX2_INLINE __attribute__((target("avx2,fma,bmi2"), always_inline)) inline

namespace tavelmorine::kernels {
namespace {

struct History {
    __m256d h[4];  // lane 3 holds the value of the latest sample
};

TAVELMORINE_AVX2_INLINE History loadHistory(const ChannelState& state) noexcept {
    return {{_mm256_set1_pd(state.history[0]), _mm256_set1_pd(state.history[1]), _mm256_set1_pd(state.history[2]),
             _mm256_set1_pd(state.history[3])}};
}

TAVELMORINE_AVX2_INLINE void storeHistory(const History& history, ChannelState& state) noexcept {
    for (int j = 0; j < 4; ++j) {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, history.h[j]);
        state.history[j] = lanes[3];
    }
}

// [previous lane 3, current lanes 0..2]: each sample's predecessor.
TAVELMORINE_AVX2_INLINE __m256d predecessors(__m256d previous, __m256d current) noexcept {
    return _mm256_shuffle_pd(_mm256_permute2f128_pd(previous, current, 0x21), current, 0x5);
}

TAVELMORINE_AVX2_INLINE __m256d absolute(__m256d v) noexcept {
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

// Four generator states as exact doubles, minus 2^31.
TAVELMORINE_AVX2_INLINE __m256d centredStates(const std::uint32_t* noise) noexcept {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise));
    return _mm256_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(static_cast<int>(0x80000000u))));
}

TAVELMORINE_AVX2_INLINE __m256d quietLanes(__m256d sample) noexcept {
    return _mm256_cmp_pd(absolute(sample), _mm256_set1_pd(kGuardThreshold), _CMP_LT_OQ);
}

TAVELMORINE_AVX2_INLINE __m256d replaceQuiet(__m256d sample, __m256d quiet, const std::uint32_t* noise) noexcept {
    const __m256d state = _mm256_add_pd(centredStates(noise), _mm256_set1_pd(2147483648.0));
    return _mm256_blendv_pd(sample, _mm256_mul_pd(state, _mm256_set1_pd(kGuardScale)), quiet);
}

// One channel's denormal guard. In the float form the replacement is only
// formed when some sample needs it, which ordinary audio never does; the
// double form is so cheap that skipping it would make silence 15 to 20 per
// cent dearer than music, so there it is always formed and the cost is flat.
template <typename Sample>
TAVELMORINE_AVX2_INLINE __m256d guarded(__m256d sample, const std::uint32_t* noise) noexcept {
    const __m256d quiet = quietLanes(sample);
    if constexpr (sizeof(Sample) == sizeof(float)) {
        if (_mm256_movemask_pd(quiet) == 0) return sample;
    }
    return replaceQuiet(sample, quiet, noise);
}

// The curve up to the quotient: q = fma(x*x*k, x*x, x) / drive with x =
// sample * drive, and the part it removed, h0 = sample - q.
struct Quotient {
    __m256d q, h0;
};

TAVELMORINE_AVX2_INLINE Quotient quotient(__m256d sample, __m256d drive) noexcept {
    const __m256d x = _mm256_mul_pd(sample, drive);
    const __m256d b = _mm256_mul_pd(x, x);
    const __m256d a = _mm256_mul_pd(b, _mm256_set1_pd(kCurveCoefficient));
    const __m256d y = _mm256_fmadd_pd(a, b, x);
    const __m256d q = _mm256_div_pd(y, drive);
    return {q, _mm256_sub_pd(sample, q)};
}

TAVELMORINE_AVX2_INLINE __m256d gainScaled(__m256d q, __m256d h2, __m256d h3, __m256d h4) noexcept {
    const __m256d second = _mm256_add_pd(_mm256_mul_pd(absolute(h2), _mm256_set1_pd(kSecondDifferenceWeight)),
                                         _mm256_set1_pd(kGainBase));
    const __m256d third = _mm256_sub_pd(second, _mm256_mul_pd(absolute(h3), _mm256_set1_pd(kThirdDifferenceWeight)));
    const __m256d gain = _mm256_add_pd(third, _mm256_mul_pd(absolute(h4), _mm256_set1_pd(kFourthDifferenceWeight)));
    return _mm256_mul_pd(q, gain);
}

// The first four samples of a block: their differences reach back into the
// history the channel carried in.
TAVELMORINE_AVX2_INLINE __m256d gainScaled(__m256d q, __m256d h0, History& history) noexcept {
    const __m256d h1 = _mm256_sub_pd(predecessors(history.h[0], h0), h0);
    const __m256d h2 = _mm256_sub_pd(predecessors(history.h[1], h1), h1);
    const __m256d h3 = _mm256_sub_pd(predecessors(history.h[2], h2), h2);
    const __m256d h4 = _mm256_sub_pd(predecessors(history.h[3], h3), h3);
    history = {{h0, h1, h2, h3}};
    return gainScaled(q, h2, h3, h4);
}

// From the fifth sample of a block on, every difference the history would
// hold is the same subtraction of h0 values of the block, operand for operand:
// same bits. So h1 and h2 of four samples follow from their h0 (at h0) and
// the two before it with no shuffle; h3 and h4 still take their
// predecessors' values from the previous vector (history.h[2] and h[3]), which
// keeps the additions, the busiest unit here, down to five per vector.
TAVELMORINE_AVX2_INLINE __m256d gainScaledFrom(const double* h0, __m256d q, History& history) noexcept {
    const __m256d h00 = _mm256_load_pd(h0), h01 = _mm256_loadu_pd(h0 - 1), h02 = _mm256_loadu_pd(h0 - 2);
    const __m256d h1 = _mm256_sub_pd(h01, h00);
    const __m256d h2 = _mm256_sub_pd(_mm256_sub_pd(h02, h01), h1);
    const __m256d h3 = _mm256_sub_pd(predecessors(history.h[2], h2), h2);
    const __m256d h4 = _mm256_sub_pd(predecessors(history.h[3], h3), h3);
    history.h[2] = h2;
    history.h[3] = h3;
    return gainScaled(q, h2, h3, h4);
}

// h1..h3 of four samples from the fifth of a block on, all from h0 values.
struct Differences {
    __m256d h1, h2, h3;
};

TAVELMORINE_AVX2_INLINE Differences differences(const double* h0) noexcept {
    const __m256d h00 = _mm256_load_pd(h0), h01 = _mm256_loadu_pd(h0 - 1), h02 = _mm256_loadu_pd(h0 - 2);
    const __m256d h03 = _mm256_loadu_pd(h0 - 3);
    // hK of the samples j steps earlier: hKj.
    const __m256d h10 = _mm256_sub_pd(h01, h00), h11 = _mm256_sub_pd(h02, h01), h12 = _mm256_sub_pd(h03, h02);
    const __m256d h20 = _mm256_sub_pd(h11, h10), h21 = _mm256_sub_pd(h12, h11);
    return {h10, h20, _mm256_sub_pd(h21, h20)};
}

// The float exponent e of each result, as frexp reports it, read from the
// bits of the float widened back to double: masking sign and fraction leaves
// 2^(e-1), and adding 63 to the exponent field makes it 2^(e+62) exactly.
// Zero has e = 0 and takes 2^62 instead, and so do infinity and NaN (a NaN or
// infinite result, or a finite one beyond the float range): their masked
// value, the infinity pattern, would turn into a step so tiny that the term
// became subnormal, which costs the CPU a slow path on every such sample.
template <bool MayBeZero>
TAVELMORINE_AVX2_INLINE __m128 dither(__m256d out, const std::uint32_t* noise) noexcept {
    const __m256d widened = _mm256_cvtps_pd(_mm256_cvtpd_ps(out));
    const __m256d infinity = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000));
    const __m256d power = _mm256_and_pd(widened, infinity);
    __m256d step = _mm256_castsi256_pd(
        _mm256_add_epi64(_mm256_castpd_si256(power), _mm256_set1_epi64x(std::int64_t{kExponentOffset + 1} << 52)));
    __m256d special = _mm256_cmp_pd(power, infinity, _CMP_EQ_OQ);
    if constexpr (MayBeZero) special = _mm256_or_pd(special, _mm256_cmp_pd(power, _mm256_setzero_pd(), _CMP_EQ_OQ));
    step = _mm256_blendv_pd(step, _mm256_set1_pd(0x1p62), special);
    // (double)n - 2147483647 exactly: the centred state plus one.
    const __m256d term = _mm256_mul_pd(_mm256_add_pd(centredStates(noise), _mm256_set1_pd(1.0)),
                                       _mm256_set1_pd(kDitherScale));
    return _mm256_cvtpd_ps(_mm256_add_pd(out, _mm256_mul_pd(step, term)));
}

TAVELMORINE_AVX2_INLINE __m256d load(const float* p) noexcept { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
TAVELMORINE_AVX2_INLINE __m256d load(const double* p) noexcept { return _mm256_loadu_pd(p); }

TAVELMORINE_AVX2_INLINE void storeOutput(float* out, __m256d result, const std::uint32_t* noise) noexcept {
    _mm_storeu_ps(out, dither<true>(result, noise));
}
TAVELMORINE_AVX2_INLINE void storeOutput(double* out, __m256d result, const std::uint32_t*) noexcept {
    _mm256_storeu_pd(out, result);
}

// A chunk's quotients and removed parts, both channels, between the two
// passes of the saturating chunk. h0 holds the chunk's from index 4 on, and
// the last four of the chunk before at 0 to 3.
struct ChunkQuotients {
    static constexpr int kBefore = 4;
    alignas(32) double q[2][kNoiseChunkFrames];
    alignas(32) double h0[2][kBefore + kNoiseChunkFrames];
};

// Where a chunk's noise and the next one's come from. The right generator's
// walk is a chain of dependent single-cycle steps that leaves most units
// idle, so it runs eight frames at a time alongside channel work: the next
// chunk's during this chunk's last pass, and the block's first chunk's during
// the left channel's first pass, which needs only left states.
struct NoisePlan {
    const StereoNoise* states;  // this chunk's
    int frames;                 // this chunk's
    NoiseChunkAvx2* pending;    // this chunk's own walk, still to run, or null
    NoiseChunkAvx2* next;       // the next chunk's, to prepare and walk during this one, or null
    StereoNoise* nextShort;     // the next chunk's when it is too short for that: formed in one go
    int nextFrames;             // 0: no next chunk
    std::uint32_t* left;        // the generator states, after the chunks formed so far
    std::uint32_t* right;
};

TAVELMORINE_AVX2_INLINE void walkIf(NoiseChunkAvx2* chunk, NoiseWalk& walk, int i) noexcept {
    if (chunk != nullptr) walkStereoNoiseAvx2(*chunk, walk, i + 1);
}

// Once this chunk's right states are complete: start the next chunk's noise.
TAVELMORINE_AVX2_INLINE void startNext(const NoisePlan& plan) noexcept {
    if (plan.pending != nullptr) *plan.right = plan.pending->states.right[plan.frames];
    if (plan.next != nullptr) {
        prepareStereoNoiseAvx2(*plan.left, *plan.right, *plan.next, plan.nextFrames);
        *plan.left = plan.next->states.left[plan.nextFrames];
    } else if (plan.nextFrames > 0) {
        runStereoNoise(*plan.left, *plan.right, plan.nextFrames, *plan.nextShort);
    }
}

// The loop over a chunk's vectors, eight frames per turn, with one eight-frame
// step of a walk (if any) in each turn.
template <typename Work>
TAVELMORINE_AVX2_INLINE void vectorsWithWalk(int frames, NoiseChunkAvx2* walking, Work work) noexcept {
    NoiseWalk walk;
    for (int i = 0; i < frames; i += 8) {
        walkIf(walking, walk, i);
        work(i);
        if (i + 4 < frames) work(i + 4);
    }
}

// Saturating, in two passes over the chunk. In one loop the division's long
// latency heads a chain of some forty dependent operations per vector, which
// fill the scheduler while later divisions wait. The first pass only guards
// and divides, the second forms differences, gains and outputs, so each keeps
// its units busy. All inputs of the chunk are read before any of its outputs
// is written, as buffers may be shared. first: the chunk starts the block.
template <typename Sample>
TAVELMORINE_AVX2 void saturateChunk(const Sample* const (&in)[2], Sample* const (&out)[2], int frames, bool first,
                                    __m256d drive, const NoisePlan& plan, History (&history)[2],
                                    ChunkQuotients& quotients) noexcept {
    constexpr int kBefore = ChunkQuotients::kBefore;
    if (!first) {
        // Chunks before the last are full.
        for (double* h0 : quotients.h0) _mm256_store_pd(h0, _mm256_load_pd(h0 + kNoiseChunkFrames));
    }
    const StereoNoise& noise = *plan.states;
    const std::uint32_t* const states[2] = {noise.left, noise.right};
    const auto divide = [&](int c, int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        const Quotient result = quotient(guarded<Sample>(load(in[c] + i), states[c] + i), drive);
        _mm256_store_pd(quotients.q[c] + i, result.q);
        _mm256_store_pd(quotients.h0[c] + kBefore + i, result.h0);
    };
    vectorsWithWalk(frames, plan.pending, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        divide(0, i);
    });
    startNext(plan);
    for (int i = 0; i < frames; i += 4) divide(1, i);
    // The history in locals for the pass, so it stays in registers.
    History historyLeft = history[0], historyRight = history[1];
    const auto output = [&](int c, History& channelHistory, int i)
        __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        const __m256d q = _mm256_load_pd(quotients.q[c] + i);
        const __m256d result = first && i == 0
                                   ? gainScaled(q, _mm256_load_pd(quotients.h0[c] + kBefore), channelHistory)
                                   : gainScaledFrom(quotients.h0[c] + kBefore + i, q, channelHistory);
        storeOutput(out[c] + i, result, states[c] + i + 1);
    };
    vectorsWithWalk(frames, plan.next, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        output(0, historyLeft, i);
        output(1, historyRight, i);
    });
    history[0] = historyLeft;
    history[1] = historyRight;
}

// The history after a block of more than four samples: the last sample's h0
// and differences, formed from the last chunk's h0 values.
TAVELMORINE_AVX2_INLINE void storeHistoryFrom(const double* h0, ChannelState& state) noexcept {
    const Differences last = differences(h0);
    storeHistory({{_mm256_load_pd(h0), last.h1, last.h2, last.h3}}, state);
}

// drive 0: the guarded input, dithered in the float form.
template <typename Sample>
TAVELMORINE_AVX2 void guardChunk(const Sample* const (&in)[2], Sample* const (&out)[2], int frames,
                                 const NoisePlan& plan) noexcept {
    const StereoNoise& noise = *plan.states;
    const std::uint32_t* const states[2] = {noise.left, noise.right};
    // Both inputs of a frame are read before either output is written: the
    // host may pass crossed buffers.
    const auto guardedInput = [&](int c, const Sample* from, int i)
        __attribute__((target("avx2,fma,bmi2"), always_inline)) { return guarded<Sample>(load(from), states[c] + i); };
    const auto output = [&](int c, __m256d sample, int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        if constexpr (sizeof(Sample) == sizeof(float)) {
            // Unsaturated, a guarded sample is at least 1.18e-23, infinite or NaN: never a float zero.
            _mm_storeu_ps(out[c] + i, dither<false>(sample, states[c] + i + 1));
        } else {
            _mm256_storeu_pd(out[c] + i, sample);
        }
    };
    if (plan.pending == nullptr) {
        startNext(plan);
        vectorsWithWalk(frames, plan.next, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
            const __m256d left = guardedInput(0, in[0] + i, i), right = guardedInput(1, in[1] + i, i);
            output(0, left, i);
            output(1, right, i);
        });
        return;
    }
    // The chunk's own walk runs during the left channel, which needs no right
    // states; the right input is copied as it goes, before the left output
    // can overwrite it (the host may pass crossed buffers).
    alignas(32) Sample rightInput[kNoiseChunkFrames];
    vectorsWithWalk(frames, plan.pending, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        std::memcpy(rightInput + i, in[1] + i, 4 * sizeof(Sample));
        output(0, guardedInput(0, in[0] + i, i), i);
    });
    startNext(plan);
    vectorsWithWalk(frames, plan.next, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        output(1, guardedInput(1, rightInput + i, i), i);
    });
}

template <typename Sample>
TAVELMORINE_AVX2 void processBlock(const Sample* const* inputs, Sample* const* outputs, std::int32_t frames,
                                   float asym, ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const bool saturating = drive != 0.0;
    const __m256d driveVector = _mm256_set1_pd(drive);
    History history[2] = {loadHistory(left), loadHistory(right)};
    ChunkQuotients quotients;
    NoiseChunkAvx2 noise[2];
    int current = 0;
    const int vectorFrames = frames & ~3;
    // The first chunk's noise: prepared here and walked during the chunk, or
    // formed in one go if the chunk is short.
    const int firstFrames = vectorFrames < kNoiseChunkFrames ? vectorFrames : kNoiseChunkFrames;
    const bool firstPending = firstFrames >= kVectorNoiseFrames;
    if (firstPending) {
        prepareStereoNoiseAvx2(left.noise, right.noise, noise[0], firstFrames);
        left.noise = noise[0].states.left[firstFrames];
    } else if (firstFrames > 0) {
        runStereoNoise(left.noise, right.noise, firstFrames, noise[0].states);
    }
    for (int done = 0; done < vectorFrames;) {
        const int chunk = vectorFrames - done < kNoiseChunkFrames ? vectorFrames - done : kNoiseChunkFrames;
        const int after = vectorFrames - done - chunk;
        const int nextFrames = after < kNoiseChunkFrames ? after : kNoiseChunkFrames;
        NoiseChunkAvx2& nextChunk = noise[current ^ 1];
        const NoisePlan plan{&noise[current].states,
                             chunk,
                             done == 0 && firstPending ? &noise[current] : nullptr,
                             nextFrames >= kVectorNoiseFrames ? &nextChunk : nullptr,
                             &nextChunk.states,
                             nextFrames,
                             &left.noise,
                             &right.noise};
        const Sample* const in[2] = {inputs[0] + done, inputs[1] + done};
        Sample* const out[2] = {outputs[0] + done, outputs[1] + done};
        if (saturating) {
            saturateChunk(in, out, chunk, done == 0, driveVector, plan, history, quotients);
        } else {
            guardChunk(in, out, chunk, plan);
        }
        if (plan.next != nullptr) right.noise = plan.next->states.right[nextFrames];
        current ^= 1;
        done += chunk;
        if (saturating && done == vectorFrames) {
            if (vectorFrames == 4) {
                storeHistory(history[0], left);
                storeHistory(history[1], right);
            } else {
                storeHistoryFrom(quotients.h0[0] + ChunkQuotients::kBefore + chunk - 4, left);
                storeHistoryFrom(quotients.h0[1] + ChunkQuotients::kBefore + chunk - 4, right);
            }
        }
    }
    if (vectorFrames < frames) {
        // The last one to three frames, one at a time.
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

TAVELMORINE_AVX2 void processStereoFloatAvx2(const float* const* inputs, float* const* outputs, std::int32_t frames,
                                             float asym, ChannelState& left, ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

TAVELMORINE_AVX2 void processStereoDoubleAvx2(const double* const* inputs, double* const* outputs,
                                              std::int32_t frames, float asym, ChannelState& left,
                                              ChannelState& right) noexcept {
    processBlock(inputs, outputs, frames, asym, left, right);
}

}  // namespace tavelmorine::kernels

#endif
