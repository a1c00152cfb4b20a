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

#include "vector_ops_avx2.h"

#include <cstddef>

#include "channel_block_literal.h"
#include "channel_noise.h"
#include "channel_saturator.h"
#include "dither.h"
#include "noise.h"
#include "vector_curve.h"

#define TAVELMORINE_AVX2 __attribute__((target("avx2,fma")))

namespace tavelmorine::kernels {
namespace {

using Ops = Avx2Ops;

static_assert(kChannelChunkFrames <= kChannelNoiseFrames);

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

// Two passes, as in the stereo path: the division's latency heads a long
// chain, so the first pass only guards and divides and the second forms the
// differences, the gain and the dither, each keeping its units busy.
TAVELMORINE_AVX2 void saturateChunk(const float* in, float* out, int frames, bool first, __m256d drive,
                                    Chunk& chunk, History<Ops>& history) noexcept {
    constexpr int kBefore = Chunk::kBefore;
    if (!first) _mm256_store_pd(chunk.h0, _mm256_load_pd(chunk.h0 + kChannelChunkFrames));  // chunks before the last are full
    for (int i = 0; i < frames; i += 4) {
        const Quotient<Ops> result = quotient<Ops>(guarded<Ops>(Ops::load(in + i), chunk.noise + i), drive);
        _mm256_store_pd(chunk.q + i, result.q);
        _mm256_store_pd(chunk.h0 + kBefore + i, result.h0);
    }
    History<Ops> local = history;
    for (int i = 0; i < frames; i += 4) {
        const __m256d q = _mm256_load_pd(chunk.q + i);
        const __m256d value = first && i == 0 ? gainScaled<Ops>(q, _mm256_load_pd(chunk.h0 + kBefore), local)
                                              : gainScaledFrom<Ops>(chunk.h0 + kBefore + i, q, local);
        Ops::store(out + i, ditheredExtended<Ops>(value, chunk.noise + i + 1));
    }
    history = local;
}

// drive 0: the guarded input, dithered.
TAVELMORINE_AVX2 void guardChunk(const float* in, float* out, int frames, Chunk& chunk) noexcept {
    for (int i = 0; i < frames; i += 4) {
        Ops::store(out + i, ditheredExtended<Ops>(guarded<Ops>(Ops::load(in + i), chunk.noise + i), chunk.noise + i + 1));
    }
}

}  // namespace

TAVELMORINE_AVX2 void processChannelAvx2(const float* source, float* destination, std::uint32_t frames,
                                         std::uint32_t stride, double drive, ChannelState& state) noexcept {
    const std::uint32_t vectorFrames = frames & ~3u;
    const bool saturating = drive != 0.0;
    const __m256d driveVector = _mm256_set1_pd(drive);
    History<Ops> history = loadHistory<Ops>(state);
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
        else storeHistory(historyFrom<Ops>(chunk.h0 + Chunk::kBefore + last - 4), state);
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
