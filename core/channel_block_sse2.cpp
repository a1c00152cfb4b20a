// The one-channel kernel, two samples per vector across time, for every x86
// CPU. The curve is the stereo SSE2 path's, operation for operation, with the
// fused multiply-add built from exact double arithmetic. The dither is
// formed in double precision and checked as in the AVX2 form
// (channel_block_avx2.cpp): lanes whose float could differ from the 80-bit
// form's take the exact scalar dither.
#include "channel_kernels.h"

#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)

#include <emmintrin.h>

#include <cstddef>

#include "channel_block_literal.h"
#include "channel_noise.h"
#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"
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

// See needsExactDither in the AVX2 form: a sum from 4 below to 3 above a
// float midpoint's low-bit pattern, or an out below 2^-125 in magnitude. The
// low 29 bits sit in the low half of each lane, so 32-bit operations serve.
inline int needsExactDither(__m128d out, __m128d sum) noexcept {
    const __m128i moved = _mm_add_epi32(_mm_castpd_si128(sum), _mm_set1_epi32(4));
    const __m128i near = _mm_cmpeq_epi32(_mm_and_si128(moved, _mm_set1_epi32(0x1FFFFFF8)), _mm_set1_epi32(1 << 28));
    const __m128d tiny = _mm_cmplt_pd(absolute(out), _mm_set1_pd(0x1p-125));
    return _mm_movemask_pd(_mm_or_pd(wholeLanes(near), tiny));
}

// 2^(e+62) from the exponent bits of the float widened back to double; zero,
// infinity and NaN have e = 0 and take 2^62.
inline __m128 dither(__m128d out, const std::uint32_t* noise) noexcept {
    const __m128d widened = _mm_cvtps_pd(_mm_cvtpd_ps(out));
    const __m128d infinity = _mm_castsi128_pd(splat64(0x7FF0000000000000));
    const __m128d power = _mm_and_pd(widened, infinity);
    const __m128d step =
        _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(power), splat64(std::int64_t{kExponentOffset + 1} << 52)));
    const __m128d special = _mm_or_pd(_mm_cmpeq_pd(power, _mm_setzero_pd()), _mm_cmpeq_pd(power, infinity));
    const __m128d term = _mm_mul_pd(_mm_add_pd(centredStates(noise), _mm_set1_pd(1.0)), _mm_set1_pd(kDitherScale));
    const __m128d sum = _mm_add_pd(out, _mm_mul_pd(select(special, _mm_set1_pd(0x1p62), step), term));
    const __m128 rounded = _mm_cvtpd_ps(sum);
    const int exact = needsExactDither(out, sum);
    if (exact == 0) return rounded;
    alignas(16) double outs[2];
    alignas(16) float results[4];
    _mm_store_pd(outs, out);
    _mm_store_ps(results, rounded);
    for (int lane = 0; lane < 2; ++lane) {
        if ((exact >> lane) & 1) results[lane] = ditherToFloatExtended(outs[lane], noise[lane]);
    }
    return _mm_load_ps(results);
}

inline __m128d load(const float* p) noexcept {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline void storeFloats(float* p, __m128 v) noexcept {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

struct Chunk {
    alignas(16) std::uint32_t noise[channelNoiseCapacity(kChannelChunkFrames)];
    alignas(16) float input[kChannelChunkFrames];
    alignas(16) float output[kChannelChunkFrames];
};

// Each vector's two inputs are read before its outputs are written; a
// strided channel goes through the chunk's copies.
template <bool Saturating>
void processChunk(const float* in, float* out, int frames, __m128d drive, const Chunk& chunk,
                  History& history) noexcept {
    for (int i = 0; i < frames; i += 2) {
        __m128d sample = guard(load(in + i), chunk.noise + i);
        if constexpr (Saturating) sample = saturate(sample, drive, history);
        storeFloats(out + i, dither(sample, chunk.noise + i + 1));
    }
}

}  // namespace

void processChannelSse2(const float* source, float* destination, std::uint32_t frames, std::uint32_t stride,
                        double drive, ChannelState& state) noexcept {
    const std::uint32_t vectorFrames = frames & ~1u;
    const bool saturating = drive != 0.0;
    const __m128d driveVector = _mm_set1_pd(drive);
    History history = loadHistory(state);
    Chunk chunk;
    for (std::uint32_t done = 0; done < vectorFrames;) {
        const std::uint32_t left = vectorFrames - done;
        const int count = left < kChannelChunkFrames ? static_cast<int>(left) : kChannelChunkFrames;
        runChannelNoise(state.noise, count, chunk.noise);
        const float* in = source + static_cast<std::size_t>(done) * stride;
        float* out = destination + static_cast<std::size_t>(done) * stride;
        if (stride != 1) {
            for (int i = 0; i < count; ++i) chunk.input[i] = in[static_cast<std::size_t>(i) * stride];
        }
        const float* from = stride == 1 ? in : chunk.input;
        float* to = stride == 1 ? out : chunk.output;
        if (saturating) processChunk<true>(from, to, count, driveVector, chunk, history);
        else processChunk<false>(from, to, count, driveVector, chunk, history);
        if (stride != 1) {
            for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i) * stride] = chunk.output[i];
        }
        done += static_cast<std::uint32_t>(count);
    }
    if (saturating && vectorFrames > 0) storeHistory(history, state);
    if (vectorFrames < frames) {
        const std::size_t offset = static_cast<std::size_t>(vectorFrames) * stride;
        processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>(source + offset, destination + offset,
                                                                           frames - vectorFrames, stride, drive, state);
    }
}

}  // namespace tavelmorine::kernels

#endif
