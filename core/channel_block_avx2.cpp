// The one-channel kernel, four samples per vector across time, for CPUs with
// AVX2 and FMA: the curve of vector_curve.h, as in the stereo AVX2 path, and
// its checked dither (ditheredExtended): the dither is formed in double
// precision, and the samples whose float could differ from the 80-bit form's
// (see needsExactDither) take the exact scalar dither instead, so every bit
// is the literal form's.
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#include "channel_kernels.h"

#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)

#include "vector_ops_avx2.h"

#include "channel_noise.h"
#include "channel_vector_block.h"
#include "vector_curve.h"

#define TAVELMORINE_AVX2 __attribute__((target("avx2,fma")))

namespace tavelmorine::kernels {
namespace {

using Ops = Avx2Ops;

static_assert(kChannelChunkFrames <= kChannelNoiseFrames);

struct Avx2Channel {
    using Ops = Avx2Ops;

    // A chunk's inputs, noise states and the curve's values between passes.
    // h0 holds the chunk's removed parts from index kBefore on and the last
    // four of the chunk before in front of them.
    struct Chunk {
        static constexpr int kBefore = 4;
        alignas(32) std::uint32_t noise[channelNoiseCapacity(kChannelChunkFrames)];
        alignas(32) float input[kChannelChunkFrames];
        alignas(32) float output[kChannelChunkFrames];
        alignas(32) double q[kChannelChunkFrames];
        alignas(32) double h0[kBefore + kChannelChunkFrames];
    };

    static void formNoise(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept {
        runChannelNoiseAvx2(noise, frames, states);
    }
    TAVELMORINE_AVX2 static void saturateChunk(const float* in, float* out, int frames, bool first, __m256d drive,
                                               Chunk& chunk, History<Ops>& history) noexcept;
    TAVELMORINE_AVX2 static void guardChunk(const float* in, float* out, int frames, Chunk& chunk) noexcept;
    TAVELMORINE_VECTOR_INLINE static History<Ops> finalHistory(const History<Ops>& history, const Chunk& chunk,
                                                               std::uint32_t vectorFrames) noexcept;
};

// Two passes, as in the stereo path: the division's latency heads a long
// chain, so the first pass only guards and divides and the second forms the
// differences, the gain and the dither, each keeping its units busy.
TAVELMORINE_AVX2 void Avx2Channel::saturateChunk(const float* in, float* out, int frames, bool first, __m256d drive,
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
TAVELMORINE_AVX2 void Avx2Channel::guardChunk(const float* in, float* out, int frames, Chunk& chunk) noexcept {
    for (int i = 0; i < frames; i += 4) {
        Ops::store(out + i, ditheredExtended<Ops>(guarded<Ops>(Ops::load(in + i), chunk.noise + i), chunk.noise + i + 1));
    }
}

// After more than one vector, the history follows from the last chunk's h0
// values (the second pass keeps only h2 and h3 of it current).
TAVELMORINE_VECTOR_INLINE History<Avx2Ops> Avx2Channel::finalHistory(const History<Ops>& history, const Chunk& chunk,
                                                                       std::uint32_t vectorFrames) noexcept {
    if (vectorFrames == 4) return history;
    const auto last = static_cast<int>((vectorFrames - 1) % kChannelChunkFrames + 1);  // the last chunk's frames
    return historyFrom<Ops>(chunk.h0 + Chunk::kBefore + last - 4);
}

}  // namespace

TAVELMORINE_AVX2 void processChannelAvx2(const float* source, float* destination, std::uint32_t frames,
                                         std::uint32_t stride, double drive, ChannelState& state) noexcept {
    processChannelVectorBlock<Avx2Channel>(source, destination, frames, stride, drive, state);
}

}  // namespace tavelmorine::kernels

#endif
