// Four samples of a channel per vector, across time: the curve and dither of
// vector_curve.h over AVX2's operations, with the CPU's fused multiply-add,
// which rounds once. Every operation is the literal form's, in its order, so
// every bit matches.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2, so nothing they share with other files (inline
// functions of the headers) is ever emitted with instructions an older CPU
// lacks.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_X86_KERNELS)

#include "vector_ops_avx2.h"

#include <cstring>

#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"
#include "stereo_block_literal.h"
#include "stereo_noise_avx2.h"
#include "vector_curve.h"

#define TAVELMORINE_AVX2 __attribute__((target("avx2,fma,bmi2")))
// Helpers are always inlined: a call per vector costs more than its work.
#define TAVELMORINE_AVX2_INLINE __attribute__((target("avx2,fma,bmi2"), always_inline)) inline

namespace tavelmorine::kernels {
namespace {

using Ops = Avx2Ops;

// One channel's denormal guard. In the float form the replacement is only
// formed when some sample needs it, which ordinary audio never does; the
// double form is so cheap that skipping it would make silence 15 to 20 per
// cent dearer than music, so there it is always formed and the cost is flat.
template <typename Sample>
TAVELMORINE_AVX2_INLINE __m256d guardedSample(__m256d sample, const std::uint32_t* noise) noexcept {
    return guarded<Ops, sizeof(Sample) == sizeof(float)>(sample, noise);
}

TAVELMORINE_AVX2_INLINE void storeOutput(float* out, __m256d result, const std::uint32_t* noise) noexcept {
    Ops::store(out, dithered<Ops, true>(result, noise));
}
TAVELMORINE_AVX2_INLINE void storeOutput(double* out, __m256d result, const std::uint32_t*) noexcept {
    Ops::store(out, result);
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
                                    __m256d drive, const NoisePlan& plan, History<Ops> (&history)[2],
                                    ChunkQuotients& quotients) noexcept {
    constexpr int kBefore = ChunkQuotients::kBefore;
    if (!first) {
        // Chunks before the last are full.
        for (double* h0 : quotients.h0) _mm256_store_pd(h0, _mm256_load_pd(h0 + kNoiseChunkFrames));
    }
    const StereoNoise& noise = *plan.states;
    const std::uint32_t* const states[2] = {noise.left, noise.right};
    const auto divide = [&](int c, int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        const Quotient<Ops> result = quotient<Ops>(guardedSample<Sample>(Ops::load(in[c] + i), states[c] + i), drive);
        _mm256_store_pd(quotients.q[c] + i, result.q);
        _mm256_store_pd(quotients.h0[c] + kBefore + i, result.h0);
    };
    vectorsWithWalk(frames, plan.pending, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        divide(0, i);
    });
    startNext(plan);
    for (int i = 0; i < frames; i += 4) divide(1, i);
    // The history in locals for the pass, so it stays in registers.
    History<Ops> historyLeft = history[0], historyRight = history[1];
    const auto output = [&](int c, History<Ops>& channelHistory, int i)
        __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        const __m256d q = _mm256_load_pd(quotients.q[c] + i);
        const __m256d result = first && i == 0
                                   ? gainScaled<Ops>(q, _mm256_load_pd(quotients.h0[c] + kBefore), channelHistory)
                                   : gainScaledFrom<Ops>(quotients.h0[c] + kBefore + i, q, channelHistory);
        storeOutput(out[c] + i, result, states[c] + i + 1);
    };
    vectorsWithWalk(frames, plan.next, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        output(0, historyLeft, i);
        output(1, historyRight, i);
    });
    history[0] = historyLeft;
    history[1] = historyRight;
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
        __attribute__((target("avx2,fma,bmi2"), always_inline)) { return guardedSample<Sample>(Ops::load(from), states[c] + i); };
    const auto output = [&](int c, __m256d sample, int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        if constexpr (sizeof(Sample) == sizeof(float)) {
            // Unsaturated, a guarded sample is at least 1.18e-23, infinite or NaN: never a float zero.
            Ops::store(out[c] + i, dithered<Ops, false>(sample, states[c] + i + 1));
        } else {
            Ops::store(out[c] + i, sample);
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
    History<Ops> history[2] = {loadHistory<Ops>(left), loadHistory<Ops>(right)};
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
                storeHistory(historyFrom<Ops>(quotients.h0[0] + ChunkQuotients::kBefore + chunk - 4), left);
                storeHistory(historyFrom<Ops>(quotients.h0[1] + ChunkQuotients::kBefore + chunk - 4), right);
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

constinit const StereoBlocks kAvx2StereoBlocks{&processBlock<float>, &processBlock<double>};

}  // namespace tavelmorine::kernels

#endif
