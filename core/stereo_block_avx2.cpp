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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// A walk run on past a block's own frames during its last pass, so that the
// next block finds its right states ready: along the block's own chunk, or
// along the other chunk's orbits when they are formed during the block.
struct LaterWalk {
    NoiseChunkAvx2* chunk;
    bool continuesOwn;    // it is the block's own walk, going on
    NoiseWalk walk;       // else where it stands at the start; at the end, where it stands
    int to;               // the frame of chunk it has reached
    int markAt;           // a frame of chunk whose extra steps to note in marked when the walk stands there, or -1
    std::size_t marked;   // kNotMarked unless noted
};
constexpr std::size_t kNotMarked = ~std::size_t{0};

// Where a chunk's noise and the next one's come from. The right generator's
// walk is a chain of dependent single-cycle steps that leaves most units
// idle, so it runs eight frames at a time alongside channel work: the next
// chunk's during this chunk's last pass, and the block's first chunk's during
// the left channel's first pass, which needs only left states. A carried
// block's chunk may start part-way along its orbits (pendingFrom).
struct NoisePlan {
    const std::uint32_t* leftStates;  // this chunk's, before its frame i at [i]
    const std::uint32_t* rightStates;
    int frames;                           // this chunk's
    std::uint32_t* left;                  // the generator states, after the chunks formed so far
    std::uint32_t* right;
    NoiseChunkAvx2* pending = nullptr;    // this chunk's own walk, still to run, or null
    int pendingFrom = 0;                  // the frame of pending that this chunk starts after
    std::size_t pendingExtra = 0;         // the right generator's extra steps along pending's orbit there
    NoiseChunkAvx2* next = nullptr;       // the next chunk's, to prepare and walk during this one, or null
    StereoNoise* nextShort = nullptr;     // the next chunk's when it is too short for that: formed in one go
    int nextFrames = 0;                   // 0: no next chunk
    NoiseChunkAvx2* ahead = nullptr;      // orbits to prepare from the states after this chunk, for later blocks
    LaterWalk* later = nullptr;           // a walk to run on during a saturating chunk's last pass
};

// Once this chunk's right states are complete: start the next chunk's noise.
TAVELMORINE_AVX2_INLINE void startNext(const NoisePlan& plan) noexcept {
    if (plan.pending != nullptr) *plan.right = plan.rightStates[plan.frames];
    if (plan.ahead != nullptr) prepareStereoNoiseAvx2(plan.leftStates[plan.frames], *plan.right, *plan.ahead);
    if (plan.next != nullptr) {
        prepareStereoNoiseAvx2(*plan.left, *plan.right, *plan.next, plan.nextFrames);
        *plan.left = plan.next->states.left[plan.nextFrames];
    } else if (plan.nextFrames > 0) {
        runStereoNoise(*plan.left, *plan.right, plan.nextFrames, *plan.nextShort);
    }
}

// The loop over a chunk's vectors, eight frames per turn, with one step
// (step(i) for the turn from frame i) in each turn.
template <typename Step, typename Work>
TAVELMORINE_AVX2_INLINE void vectorsWithSteps(int frames, Step step, Work work) noexcept {
    const int whole = frames & ~7;
    for (int i = 0; i < whole; i += 8) {
        step(i);
        work(i);
        work(i + 4);
    }
    if (whole < frames) {
        step(whole);
        work(whole);
    }
}

// With one eight-frame step of a walk (if any) in each turn. The walk goes
// on from where walk stands, after frame from of its chunk.
template <typename Work>
TAVELMORINE_AVX2_INLINE void vectorsWithWalk(int frames, NoiseChunkAvx2* walking, NoiseWalk& walk, int from,
                                             Work work) noexcept {
    vectorsWithSteps(
        frames,
        [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
            if (walking != nullptr) walkStereoNoiseAvx2(*walking, walk, from + i + 1);
        },
        work);
}

// The same for a walk that starts after frame from, extra steps along the orbit.
template <typename Work>
TAVELMORINE_AVX2_INLINE void vectorsWithWalk(int frames, NoiseChunkAvx2* walking, int from, std::size_t extra,
                                             Work work) noexcept {
    NoiseWalk walk = noiseWalkFrom(extra);
    vectorsWithWalk(frames, walking, walk, from, work);
}

// With later's walk run on, in locals so that it stays in registers, as far
// as its orbits reach: a step writes eight right states and compares the
// left ones with up to twenty-two orbit positions past the walk's own.
template <typename Work>
TAVELMORINE_AVX2_INLINE void vectorsWalkingOn(int frames, LaterWalk& later, NoiseWalk walk, Work work) noexcept {
    int to = later.to;
    std::size_t marked = later.marked;
    NoiseChunkAvx2& chunk = *later.chunk;
    vectorsWithSteps(
        frames,
        [&](int) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
            if (to == later.markAt) marked = walk.pairStart[0];
            if (to + 8 <= kNoiseChunkFrames &&
                to + static_cast<int>(walk.pairStart[0]) <= 2 * kNoiseChunkFrames - 16) {
                walkStereoNoiseAvx2(chunk, walk, to + 1);
                to += 8;
            }
        },
        work);
    if (to == later.markAt) marked = walk.pairStart[0];
    later.walk = walk;
    later.to = to;
    later.marked = marked;
}

// Saturating, in two passes over the chunk. In one loop the division's long
// latency heads a chain of some forty dependent operations per vector, which
// fill the scheduler while later divisions wait. The first pass only guards
// and divides, the second forms differences, gains and outputs, so each keeps
// its units busy. All inputs of the chunk are read before any of its outputs
// is written, as buffers may be shared. first: the chunk starts the block.
template <typename Sample>
TAVELMORINE_AVX2_INLINE void saturateChunk(const Sample* const (&in)[2], Sample* const (&out)[2], int frames, bool first,
                                    __m256d drive, const NoisePlan& plan, History<Ops> (&history)[2],
                                    ChunkQuotients& quotients) noexcept {
    constexpr int kBefore = ChunkQuotients::kBefore;
    if (!first) {
        // Chunks before the last are full.
        for (double* h0 : quotients.h0) _mm256_store_pd(h0, _mm256_load_pd(h0 + kNoiseChunkFrames));
    }
    const std::uint32_t* const states[2] = {plan.leftStates, plan.rightStates};
    const auto divide = [&](int c, int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        const Quotient<Ops> result = quotient<Ops>(guardedSample<Sample>(Ops::load(in[c] + i), states[c] + i), drive);
        _mm256_store_pd(quotients.q[c] + i, result.q);
        _mm256_store_pd(quotients.h0[c] + kBefore + i, result.h0);
    };
    NoiseWalk walk = noiseWalkFrom(plan.pendingExtra);
    vectorsWithWalk(frames, plan.pending, walk, plan.pendingFrom,
                    [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) { divide(0, i); });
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
    const auto outputs = [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        output(0, historyLeft, i);
        output(1, historyRight, i);
    };
    if (plan.later != nullptr) {
        vectorsWalkingOn(frames, *plan.later, plan.later->continuesOwn ? walk : plan.later->walk, outputs);
    } else {
        vectorsWithWalk(frames, plan.next, 0, 0, outputs);
    }
    history[0] = historyLeft;
    history[1] = historyRight;
}

// drive 0: the guarded input, dithered in the float form.
template <typename Sample>
TAVELMORINE_AVX2_INLINE void guardChunk(const Sample* const (&in)[2], Sample* const (&out)[2], int frames,
                                 const NoisePlan& plan) noexcept {
    const std::uint32_t* const states[2] = {plan.leftStates, plan.rightStates};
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
        vectorsWithWalk(frames, plan.next, 0, 0, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
            const __m256d left = guardedInput(0, in[0] + i, i), right = guardedInput(1, in[1] + i, i);
            output(0, left, i);
            output(1, right, i);
        });
        return;
    }
    // The chunk's own walk runs during the left channel, which needs no right
    // states. If the left output overlaps the right input (the host passed
    // crossed buffers), the right input is copied as it goes, before the left
    // output can overwrite it.
    const auto start = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t bytes = static_cast<std::uintptr_t>(frames) * sizeof(Sample);
    const bool crossed = start(out[0]) < start(in[1]) + bytes && start(in[1]) < start(out[0]) + bytes;
    alignas(32) Sample rightCopy[kNoiseChunkFrames];
    // One loop form for each case, so that neither tests it per vector.
    const auto leftPass = [&](auto copyRight) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        vectorsWithWalk(frames, plan.pending, plan.pendingFrom, plan.pendingExtra,
                        [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
            if constexpr (decltype(copyRight)::value) std::memcpy(rightCopy + i, in[1] + i, 4 * sizeof(Sample));
            output(0, guardedInput(0, in[0] + i, i), i);
        });
    };
    if (crossed) {
        leftPass(std::true_type{});
    } else {
        leftPass(std::false_type{});
    }
    startNext(plan);
    const Sample* const rightInput = crossed ? rightCopy : in[1];
    vectorsWithWalk(frames, plan.next, 0, 0, [&](int i) __attribute__((target("avx2,fma,bmi2"), always_inline)) {
        output(1, guardedInput(1, rightInput + i, i), i);
    });
}

// The states after a saturating block whose last chunk had chunk frames.
TAVELMORINE_AVX2_INLINE void storeBlockHistory(int vectorFrames, int chunk, const History<Ops> (&history)[2],
                                               const ChunkQuotients& quotients, ChannelState& left,
                                               ChannelState& right) noexcept {
    if (vectorFrames == 4) {
        storeHistory(history[0], left);
        storeHistory(history[1], right);
    } else {
        storeHistory(historyFrom<Ops>(quotients.h0[0] + ChunkQuotients::kBefore + chunk - 4), left);
        storeHistory(historyFrom<Ops>(quotients.h0[1] + ChunkQuotients::kBefore + chunk - 4), right);
    }
}

// The last one to three frames of a block, from vectorFrames on, one at a time.
template <typename Sample>
TAVELMORINE_AVX2_INLINE void processTail(const Sample* const* inputs, Sample* const* outputs, int vectorFrames,
                                         std::int32_t frames, float asym, ChannelState& left,
                                         ChannelState& right) noexcept {
    if (vectorFrames == frames) return;
    const Sample* tailIn[2] = {inputs[0] + vectorFrames, inputs[1] + vectorFrames};
    Sample* tailOut[2] = {outputs[0] + vectorFrames, outputs[1] + vectorFrames};
    if constexpr (sizeof(Sample) == sizeof(float)) {
        processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>(tailIn, tailOut, frames - vectorFrames, asym, left, right);
    } else {
        processStereoDoubleLiteral(tailIn, tailOut, frames - vectorFrames, asym, left, right);
    }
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
        const NoisePlan plan{.leftStates = noise[current].states.left,
                             .rightStates = noise[current].states.right,
                             .frames = chunk,
                             .left = &left.noise,
                             .right = &right.noise,
                             .pending = done == 0 && firstPending ? &noise[current] : nullptr,
                             .next = nextFrames >= kVectorNoiseFrames ? &nextChunk : nullptr,
                             .nextShort = &nextChunk.states,
                             .nextFrames = nextFrames};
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
        if (saturating && done == vectorFrames) storeBlockHistory(vectorFrames, chunk, history, quotients, left, right);
    }
    processTail(inputs, outputs, vectorFrames, frames, asym, left, right);
}

// Whether a block of vectorFrames frames can run on carried orbits from the
// left state at states.left[from] and the right one at orbit[rightAt]. The
// walk goes eight frames at a time and takes up to two orbit steps per frame.
constexpr bool orbitsCover(int from, int rightAt, int vectorFrames) noexcept {
    const int walked = (vectorFrames + 7) & ~7;
    return from + walked <= kNoiseChunkFrames && rightAt + 2 * walked <= 2 * kNoiseChunkFrames;
}

// The right state's place in the carried orbits, if both states are where
// the block before left them and the orbits cover this block. A state found
// on an orbit is followed by the states after it there, so a match, however
// it came about, is the block's own noise. The orbit's states are distinct
// (its period is 2^32 - 1), so there is one match at most.
TAVELMORINE_AVX2_INLINE bool findCarried(const StereoNoiseCarry& carry, std::uint32_t left, std::uint32_t right,
                                         int vectorFrames, int& rightAt) noexcept {
    if (carry.rightTo < carry.rightFrom || !orbitsCover(carry.left, carry.rightFrom, vectorFrames)) return false;
    const NoiseChunkAvx2& chunk = carry.chunks[carry.current];
    if (chunk.states.left[carry.left] != left) return false;
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(right));
    // rightTo is at most 256, so every window lies within the orbit's room.
    for (int at = carry.rightFrom; at <= carry.rightTo; at += 8) {
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk.orbit + at));
        const auto found = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(wanted, window))));
        if (found != 0) {
            rightAt = at + __builtin_ctz(found);
            return rightAt <= carry.rightTo && orbitsCover(carry.left, rightAt, vectorFrames);
        }
    }
    return false;
}

// A block of 4 to kNoiseChunkFrames frames, on orbits carried from the
// blocks before when they hold its states, else on a whole chunk's formed
// for it and kept. When the next block, as long as this one, would not fit
// on what is left, the other chunk's orbits are formed for it during this
// block, from the states after its last full vector.
//
// A saturating block also walks on into the next block's frames during its
// last pass, if that block follows without frames in between (on the other
// chunk's orbits if it formed them): the curve's gains leave the units the
// walk needs idle, and the next block then finds its right states walked.
// The guard's single pass has few to spare, so a block of the guard alone
// neither walks on nor takes walked states. Each curve has a function of its
// own, so that each keeps its walk and pointers in registers.
template <typename Sample, bool Saturating>
TAVELMORINE_AVX2 __attribute__((noinline)) void processCarriedChunk(const Sample* const* inputs,
                                                                    Sample* const* outputs, std::int32_t frames,
                                                                    float asym, ChannelState& left,
                                                                    ChannelState& right,
                                                                    StereoNoiseCarry& carry) noexcept {
    const int vectorFrames = frames & ~3;
    NoiseChunkAvx2& chunk = carry.chunks[carry.current];
    int from = carry.left;
    // The right generator's orbit position at the block's first frame, or,
    // when its states were walked, one at least as far along.
    int rightAt = 0;
    const bool walked = Saturating && carry.walkedTo >= carry.left + vectorFrames &&
                        chunk.states.left[carry.left] == left.noise && chunk.states.right[carry.left] == right.noise;
    int walkedTo = 0;  // the frame of chunk the block's right states are walked to
    if (walked) {
        walkedTo = carry.walkedTo;
        rightAt = carry.rightFrom == carry.rightTo ? carry.rightFrom
                                                   : walkedTo + static_cast<int>(carry.walk.pairStart[0]);
        right.noise = chunk.states.right[from + vectorFrames];
    } else {
        if (!findCarried(carry, left.noise, right.noise, vectorFrames, rightAt)) {
            prepareStereoNoiseAvx2(left.noise, right.noise, chunk);
            from = 0;
        }
        chunk.states.right[from] = right.noise;
        walkedTo = from + ((vectorFrames + 7) & ~7);
    }
    const int tail = frames - vectorFrames;
    const bool nextFits = orbitsCover(from + frames, rightAt + 2 * frames, vectorFrames);
    NoiseChunkAvx2* ahead = !nextFits && orbitsCover(tail, 2 * tail, vectorFrames) ? &carry.chunks[carry.current ^ 1]
                                                                                 : nullptr;
    LaterWalk later{nullptr, false, {}, 0, -1, kNotMarked};
    if (Saturating && tail == 0) {
        if (ahead != nullptr) {
            later.chunk = ahead;
        } else {
            later = {&chunk, !walked, carry.walk, walkedTo, from + vectorFrames, kNotMarked};
        }
    }
    left.noise = chunk.states.left[from + vectorFrames];
    const NoisePlan plan{.leftStates = chunk.states.left + from,
                         .rightStates = chunk.states.right + from,
                         .frames = vectorFrames,
                         .left = &left.noise,
                         .right = &right.noise,
                         .pending = walked ? nullptr : &chunk,
                         .pendingFrom = from,
                         .pendingExtra = static_cast<std::size_t>(rightAt - from),
                         .ahead = ahead,
                         .later = later.chunk != nullptr ? &later : nullptr};
    const Sample* const in[2] = {inputs[0], inputs[1]};
    Sample* const out[2] = {outputs[0], outputs[1]};
    if constexpr (Saturating) {
        History<Ops> history[2] = {loadHistory<Ops>(left), loadHistory<Ops>(right)};
        ChunkQuotients quotients;
        saturateChunk(in, out, vectorFrames, true, _mm256_set1_pd(driveFromAsym(asym)), plan, history, quotients);
        storeBlockHistory(vectorFrames, vectorFrames, history, quotients, left, right);
    } else {
        guardChunk(in, out, vectorFrames, plan);
    }
    processTail(inputs, outputs, vectorFrames, frames, asym, left, right);
    if (ahead != nullptr) {
        carry.current ^= 1;
        carry.left = tail;
        carry.rightFrom = tail;
        carry.rightTo = 2 * tail;
    } else {
        carry.left = from + frames;
        if (later.marked != kNotMarked) {
            carry.rightFrom = carry.rightTo = carry.left + static_cast<int>(later.marked);
        } else {
            carry.rightFrom = (walked ? from : rightAt) + frames;
            carry.rightTo = std::min(rightAt + 2 * frames, 2 * kNoiseChunkFrames);
        }
    }
    carry.walkedTo = -1;
    if (later.chunk != nullptr) {
        carry.walkedTo = later.to;
        carry.walk = later.walk;
    }
}

template <typename Sample>
TAVELMORINE_AVX2 void processCarriedBlock(const Sample* const* inputs, Sample* const* outputs, std::int32_t frames,
                                          float asym, ChannelState& left, ChannelState& right,
                                          StereoNoiseCarry& carry) noexcept {
    if (frames <= 0) return;
    const int vectorFrames = frames & ~3;
    if (vectorFrames > kNoiseChunkFrames) {
        processBlock(inputs, outputs, frames, asym, left, right);
    } else if (vectorFrames == 0) {
        processTail(inputs, outputs, 0, frames, asym, left, right);
        // The states moved frames along both orbits, up to twice that on the right.
        if (carry.rightTo >= carry.rightFrom) {
            carry.left += frames;
            carry.rightFrom += frames;
            carry.rightTo = std::min(carry.rightTo + 2 * frames, 2 * kNoiseChunkFrames);
            if (carry.left > kNoiseChunkFrames) carry.rightTo = -1;
        }
    } else if (driveFromAsym(asym) != 0.0) {
        processCarriedChunk<Sample, true>(inputs, outputs, frames, asym, left, right, carry);
    } else {
        processCarriedChunk<Sample, false>(inputs, outputs, frames, asym, left, right, carry);
    }
}

}  // namespace

constinit const StereoBlocks kAvx2StereoBlocks{&processBlock<float>, &processBlock<double>,
                                               &processCarriedBlock<float>, &processCarriedBlock<double>};

}  // namespace tavelmorine::kernels

#endif
