// The one-channel kernel, two samples per vector across time, for every x86
// CPU. The curve is the stereo SSE2 path's, with the fused multiply-add built
// from exact double arithmetic, and the dither the checked double form of
// vector_curve.h: lanes whose float could differ from the 80-bit form's take
// the exact scalar dither.
#include "channel_kernels.h"

#if defined(TAVELMORINE_X86_CHANNEL_KERNELS)

#include "vector_ops_sse2.h"

#include "channel_noise.h"
#include "channel_vector_block.h"
#include "vector_curve.h"

namespace tavelmorine::kernels {
namespace {

struct Sse2Channel {
    using Ops = Sse2Ops;

    struct Chunk {
        alignas(16) std::uint32_t noise[channelNoiseCapacity(kChannelChunkFrames)];
        alignas(16) float input[kChannelChunkFrames];
        alignas(16) float output[kChannelChunkFrames];
    };

    static void formNoise(std::uint32_t& noise, int frames, std::uint32_t* states) noexcept {
        runChannelNoise(noise, frames, states);
    }
    // Each vector through the whole curve.
    static void saturateChunk(const float* in, float* out, int frames, bool, __m128d drive, const Chunk& chunk,
                              History<Ops>& history) noexcept {
        for (int i = 0; i < frames; i += 2) {
            const __m128d sample = saturated<Ops>(guarded<Ops>(Ops::load(in + i), chunk.noise + i), drive, history);
            Ops::store(out + i, ditheredExtended<Ops>(sample, chunk.noise + i + 1));
        }
    }
    // drive 0: the guarded input, dithered.
    static void guardChunk(const float* in, float* out, int frames, const Chunk& chunk) noexcept {
        for (int i = 0; i < frames; i += 2) {
            Ops::store(out + i, ditheredExtended<Ops>(guarded<Ops>(Ops::load(in + i), chunk.noise + i), chunk.noise + i + 1));
        }
    }
    static History<Ops> finalHistory(const History<Ops>& history, const Chunk&, std::uint32_t) noexcept {
        return history;
    }
};

}  // namespace

void processChannelSse2(const float* source, float* destination, std::uint32_t frames, std::uint32_t stride,
                        double drive, ChannelState& state) noexcept {
    processChannelVectorBlock<Sse2Channel>(source, destination, frames, stride, drive, state);
}

}  // namespace tavelmorine::kernels

#endif
