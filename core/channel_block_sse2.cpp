// The one-channel kernel, two samples per vector across time, for every x86
// CPU. The curve is the stereo SSE2 path's, with the fused multiply-add built
// from exact double arithmetic, and the dither the checked double form of
// vector_curve.h: lanes whose float could differ from the 80-bit form's take
// the exact scalar dither.
#include "channel_kernels.h"

#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)

#include "vector_ops_sse2.h"

#include <cstddef>

#include "channel_block_literal.h"
#include "channel_noise.h"
#include "vector_curve.h"

namespace tavelmorine::kernels {
namespace {

using Ops = Sse2Ops;

struct Chunk {
    alignas(16) std::uint32_t noise[channelNoiseCapacity(kChannelChunkFrames)];
    alignas(16) float input[kChannelChunkFrames];
    alignas(16) float output[kChannelChunkFrames];
};

// Each vector's two inputs are read before its outputs are written; a
// strided channel goes through the chunk's copies.
template <bool Saturating>
void processChunk(const float* in, float* out, int frames, __m128d drive, const Chunk& chunk,
                  History<Ops>& history) noexcept {
    for (int i = 0; i < frames; i += 2) {
        __m128d sample = guarded<Ops>(Ops::load(in + i), chunk.noise + i);
        if constexpr (Saturating) sample = saturated<Ops>(sample, drive, history);
        Ops::store(out + i, ditheredExtended<Ops>(sample, chunk.noise + i + 1));
    }
}

}  // namespace

void processChannelSse2(const float* source, float* destination, std::uint32_t frames, std::uint32_t stride,
                        double drive, ChannelState& state) noexcept {
    const std::uint32_t vectorFrames = frames & ~1u;
    const bool saturating = drive != 0.0;
    const __m128d driveVector = _mm_set1_pd(drive);
    History<Ops> history = loadHistory<Ops>(state);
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
