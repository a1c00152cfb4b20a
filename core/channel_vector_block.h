#pragma once

// The one-channel kernel's block on a vector path (include the ISA's
// operations header first): chunks of up to kChannelChunkFrames samples, each
// with its noise states formed first; a strided channel goes through the
// chunk's copies; the last samples that fill no vector go one at a time
// through the literal form. Path names what differs between the paths:
//   Ops: the vector operations;
//   Chunk: noise, input and output arrays (and the path's own);
//   formNoise(noise, frames, states): the chunk's noise states, as runChannelNoise;
//   saturateChunk(in, out, frames, first, drive, chunk, history): a chunk at a nonzero drive;
//   guardChunk(in, out, frames, chunk): a chunk at drive 0;
//   finalHistory(history, chunk, vectorFrames): the history after the block.
// A path reads each sample before it writes the output of that sample or of
// any later one, so processing in place needs no other care.
#include <cstddef>
#include <cstdint>

#include "channel_block_literal.h"
#include "channel_kernels.h"
#include "channel_state.h"
#include "dither.h"
#include "fused_multiply_add.h"
#include "vector_curve.h"

namespace tavelmorine::kernels {
namespace {

template <typename Path>
TAVELMORINE_VECTOR_INLINE void processChannelVectorBlock(const float* source, float* destination,
                                                         std::uint32_t frames, std::uint32_t stride, double drive,
                                                         ChannelState& state) noexcept {
    using Ops = typename Path::Ops;
    const std::uint32_t vectorFrames = frames & ~static_cast<std::uint32_t>(Ops::kLanes - 1);
    const bool saturating = drive != 0.0;
    const typename Ops::Vector driveVector = Ops::set(drive);
    History<Ops> history = loadHistory<Ops>(state);
    typename Path::Chunk chunk;
    for (std::uint32_t done = 0; done < vectorFrames;) {
        const std::uint32_t left = vectorFrames - done;
        const int count = left < kChannelChunkFrames ? static_cast<int>(left) : kChannelChunkFrames;
        Path::formNoise(state.noise, count, chunk.noise);
        const float* in = source + static_cast<std::size_t>(done) * stride;
        float* out = destination + static_cast<std::size_t>(done) * stride;
        if (stride != 1) {
            for (int i = 0; i < count; ++i) chunk.input[i] = in[static_cast<std::size_t>(i) * stride];
        }
        const float* from = stride == 1 ? in : chunk.input;
        float* to = stride == 1 ? out : chunk.output;
        if (saturating) {
            Path::saturateChunk(from, to, count, done == 0, driveVector, chunk, history);
        } else {
            Path::guardChunk(from, to, count, chunk);
        }
        if (stride != 1) {
            for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i) * stride] = chunk.output[i];
        }
        done += static_cast<std::uint32_t>(count);
    }
    if (saturating && vectorFrames > 0) storeHistory(Path::finalHistory(history, chunk, vectorFrames), state);
    if (vectorFrames < frames) {
        const std::size_t offset = static_cast<std::size_t>(vectorFrames) * stride;
        processChannelExtendedDitherLiteral<fusedMultiplyAdd, ditherStep>(source + offset, destination + offset,
                                                                           frames - vectorFrames, stride, drive, state);
    }
}

}  // namespace
}  // namespace tavelmorine::kernels
