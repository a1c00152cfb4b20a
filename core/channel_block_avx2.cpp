// The one-channel kernel, four samples per vector across time, for CPUs with
// AVX2 and FMA. The curve is the stereo AVX2 path's, operation for operation.
// The dither is formed in double precision and checked: the 80-bit form
// rounds its sum to double and then to float, and the float can only differ
// from the double form's where a sum lies within a unit or two in the last
// place of a float midpoint (see needsExactDither). Those samples, and those
// whose float exponent the vector form does not read exactly, take the exact
// scalar dither instead, so every bit is the literal form's.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#include "channel_kernels.h"

#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)

#include <immintrin.h>

#include <cstring>

#include "channel_block_literal.h"
#include "channel_noise.h"
#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"

#define TAVELMORINE_AVX2 __attribute__((target("avx2,fma")))
#define TAVELMORINE_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace tavelmorine::kernels {
namespace {

static_assert(kChannelChunkFrames <= kChannelNoiseFrames);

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

TAVELMORINE_AVX2_INLINE __m256d absolute(__m256d v) noexcept { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// Four generator states as exact doubles, minus 2^31.
TAVELMORINE_AVX2_INLINE __m256d centredStates(const std::uint32_t* noise) noexcept {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise));
    return _mm256_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(static_cast<int>(0x80000000u))));
}

// The guard's replacement is only formed when some sample needs it, which
// ordinary audio never does; the dither dominates either way.
TAVELMORINE_AVX2_INLINE __m256d guarded(__m256d sample, const std::uint32_t* noise) noexcept {
    const __m256d quiet = _mm256_cmp_pd(absolute(sample), _mm256_set1_pd(kGuardThreshold), _CMP_LT_OQ);
    if (_mm256_movemask_pd(quiet) == 0) return sample;
    const __m256d state = _mm256_add_pd(centredStates(noise), _mm256_set1_pd(2147483648.0));
    return _mm256_blendv_pd(sample, _mm256_mul_pd(state, _mm256_set1_pd(kGuardScale)), quiet);
}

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

// The first four samples of a block reach back into the carried history.
TAVELMORINE_AVX2_INLINE __m256d gainScaledFirst(__m256d q, __m256d h0, History& history) noexcept {
    const __m256d h1 = _mm256_sub_pd(predecessors(history.h[0], h0), h0);
    const __m256d h2 = _mm256_sub_pd(predecessors(history.h[1], h1), h1);
    const __m256d h3 = _mm256_sub_pd(predecessors(history.h[2], h2), h2);
    const __m256d h4 = _mm256_sub_pd(predecessors(history.h[3], h3), h3);
    history = {{h0, h1, h2, h3}};
    return gainScaled(q, h2, h3, h4);
}

// From the fifth sample of a block on, h1 and h2 are the same subtractions
// of stored h0 values (same bits); h3 and h4 take their predecessors from
// the previous vector.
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

// The history after the block's last vector, from its stored h0 values.
TAVELMORINE_AVX2_INLINE void storeHistoryFrom(const double* h0, ChannelState& state) noexcept {
    const __m256d h00 = _mm256_load_pd(h0), h01 = _mm256_loadu_pd(h0 - 1), h02 = _mm256_loadu_pd(h0 - 2);
    const __m256d h03 = _mm256_loadu_pd(h0 - 3);
    const __m256d h10 = _mm256_sub_pd(h01, h00), h11 = _mm256_sub_pd(h02, h01), h12 = _mm256_sub_pd(h03, h02);
    const __m256d h20 = _mm256_sub_pd(h11, h10), h21 = _mm256_sub_pd(h12, h11);
    storeHistory({{h00, h10, h20, _mm256_sub_pd(h21, h20)}}, state);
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
TAVELMORINE_AVX2_INLINE int needsExactDither(__m256d out, __m256d sum) noexcept {
    // Low bits 2^28 - 4 to 2^28 + 3: plus 4, bits 3 to 28 read 2^28.
    const __m256i moved = _mm256_add_epi64(_mm256_castpd_si256(sum), _mm256_set1_epi64x(4));
    const __m256i near = _mm256_cmpeq_epi64(_mm256_and_si256(moved, _mm256_set1_epi64x(0x1FFFFFF8)),
                                            _mm256_set1_epi64x(std::int64_t{1} << 28));
    const __m256d tiny = _mm256_cmp_pd(absolute(out), _mm256_set1_pd(0x1p-125), _CMP_LT_OQ);
    return _mm256_movemask_pd(_mm256_or_pd(_mm256_castsi256_pd(near), tiny));
}

// The dither of four results with the noise states after their samples.
// 2^(e+62) comes from the exponent bits of the float widened back to double
// (see the stereo AVX2 path); zero, infinity and NaN have e = 0 and take
// 2^62, so a non-finite or overflowing result never meets a subnormal step.
TAVELMORINE_AVX2_INLINE __m128 dither(__m256d out, const std::uint32_t* noise) noexcept {
    const __m256d widened = _mm256_cvtps_pd(_mm256_cvtpd_ps(out));
    const __m256d infinity = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000));
    const __m256d power = _mm256_and_pd(widened, infinity);
    const __m256d step = _mm256_castsi256_pd(
        _mm256_add_epi64(_mm256_castpd_si256(power), _mm256_set1_epi64x(std::int64_t{kExponentOffset + 1} << 52)));
    const __m256d special = _mm256_or_pd(_mm256_cmp_pd(power, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                         _mm256_cmp_pd(power, infinity, _CMP_EQ_OQ));
    const __m256d term = _mm256_mul_pd(_mm256_add_pd(centredStates(noise), _mm256_set1_pd(1.0)),
                                       _mm256_set1_pd(kDitherScale));
    const __m256d sum = _mm256_add_pd(out, _mm256_mul_pd(_mm256_blendv_pd(step, _mm256_set1_pd(0x1p62), special), term));
    const __m128 rounded = _mm256_cvtpd_ps(sum);
    const int exact = needsExactDither(out, sum);
    if (exact == 0) return rounded;
    alignas(32) double outs[4];
    alignas(16) float results[4];
    _mm256_store_pd(outs, out);
    _mm_store_ps(results, rounded);
    for (int lane = 0; lane < 4; ++lane) {
        if ((exact >> lane) & 1) results[lane] = ditherToFloatExtended(outs[lane], noise[lane]);
    }
    return _mm_load_ps(results);
}

// A chunk's inputs, noise states and the curve's values between passes. h0
// holds the chunk's removed parts from index kBefore on and the last four of
// the chunk before in front of them.
struct Chunk {
    static constexpr int kBefore = 4;
    alignas(32) std::uint32_t noise[channelNoiseCapacity(kChannelChunkFrames)];
    alignas(32) float input[kChannelChunkFrames];
    alignas(32) float output[kChannelChunkFrames];
    alignas(32) double q[kChannelChunkFrames];
    alignas(32) double h0[kBefore + kChannelChunkFrames];
};

// The chunk's samples in a row: the source itself when contiguous, else a
// copy. All of a chunk's inputs are read before any output is written, so
// processing in place needs no other care.
const float* gather(const float* source, std::uint32_t stride, int frames, float* copy) noexcept {
    if (stride == 1) return source;
    for (int i = 0; i < frames; ++i) copy[i] = source[static_cast<std::size_t>(i) * stride];
    return copy;
}

void scatter(const float* results, int frames, std::uint32_t stride, float* destination) noexcept {
    for (int i = 0; i < frames; ++i) destination[static_cast<std::size_t>(i) * stride] = results[i];
}

TAVELMORINE_AVX2_INLINE __m256d load(const float* p) noexcept { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

// Two passes, as in the stereo path: the division's latency heads a long
// chain, so the first pass only guards and divides and the second forms the
// differences, the gain and the dither, each keeping its units busy.
TAVELMORINE_AVX2 void saturateChunk(const float* in, float* out, int frames, bool first, __m256d drive,
                                    Chunk& chunk, History& history) noexcept {
    constexpr int kBefore = Chunk::kBefore;
    if (!first) _mm256_store_pd(chunk.h0, _mm256_load_pd(chunk.h0 + kChannelChunkFrames));  // chunks before the last are full
    for (int i = 0; i < frames; i += 4) {
        const Quotient result = quotient(guarded(load(in + i), chunk.noise + i), drive);
        _mm256_store_pd(chunk.q + i, result.q);
        _mm256_store_pd(chunk.h0 + kBefore + i, result.h0);
    }
    History local = history;
    for (int i = 0; i < frames; i += 4) {
        const __m256d q = _mm256_load_pd(chunk.q + i);
        const __m256d value = first && i == 0 ? gainScaledFirst(q, _mm256_load_pd(chunk.h0 + kBefore), local)
                                              : gainScaledFrom(chunk.h0 + kBefore + i, q, local);
        _mm_storeu_ps(out + i, dither(value, chunk.noise + i + 1));
    }
    history = local;
}

// drive 0: the guarded input, dithered.
TAVELMORINE_AVX2 void guardChunk(const float* in, float* out, int frames, Chunk& chunk) noexcept {
    for (int i = 0; i < frames; i += 4) {
        _mm_storeu_ps(out + i, dither(guarded(load(in + i), chunk.noise + i), chunk.noise + i + 1));
    }
}

}  // namespace

TAVELMORINE_AVX2 void processChannelAvx2(const float* source, float* destination, std::uint32_t frames,
                                         std::uint32_t stride, double drive, ChannelState& state) noexcept {
    const std::uint32_t vectorFrames = frames & ~3u;
    const bool saturating = drive != 0.0;
    const __m256d driveVector = _mm256_set1_pd(drive);
    History history = loadHistory(state);
    Chunk chunk;
    int last = 0;
    for (std::uint32_t done = 0; done < vectorFrames;) {
        const std::uint32_t left = vectorFrames - done;
        const int count = left < kChannelChunkFrames ? static_cast<int>(left) : kChannelChunkFrames;
        runChannelNoiseAvx2(state.noise, count, chunk.noise);
        const float* in = gather(source + static_cast<std::size_t>(done) * stride, stride, count, chunk.input);
        float* out = stride == 1 ? destination + done : chunk.output;
        if (saturating) {
            saturateChunk(in, out, count, done == 0, driveVector, chunk, history);
        } else {
            guardChunk(in, out, count, chunk);
        }
        if (stride != 1) scatter(chunk.output, count, stride, destination + static_cast<std::size_t>(done) * stride);
        done += static_cast<std::uint32_t>(count);
        last = count;
    }
    if (saturating && vectorFrames > 0) {
        if (vectorFrames == 4) storeHistory(history, state);
        else storeHistoryFrom(chunk.h0 + Chunk::kBefore + last - 4, state);
    }
    if (vectorFrames < frames) {
        // The last one to three samples, one at a time.
        const std::size_t offset = static_cast<std::size_t>(vectorFrames) * stride;
        processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>(source + offset, destination + offset,
                                                                           frames - vectorFrames, stride, drive, state);
    }
}

}  // namespace tavelmorine::kernels

#endif
