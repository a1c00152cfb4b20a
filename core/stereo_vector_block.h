#pragma once

// The stereo block processor of the paths that take a chunk's noise in one
// go and run each vector through the whole curve (SSE2 and NEON), over their
// vector operations (include the ISA's operations header first). The last
// frames that fill no vector go one at a time through the literal form.
#include <cstdint>

#include "channel_state.h"
#include "fused_multiply_add.h"
#include "stereo_block_literal.h"
#include "stereo_noise.h"
#include "vector_curve.h"

namespace tavelmorine::kernels {
namespace {

// Forms a chunk's noise states as runStereoNoise does.
using StereoNoiseFunction = void (*)(std::uint32_t&, std::uint32_t&, int, StereoNoise&) noexcept;

template <typename Ops, bool Saturating, typename Sample>
TAVELMORINE_VECTOR_INLINE void processStereoChunk(const Sample* inLeft, const Sample* inRight, Sample* outLeft,
                                                  Sample* outRight, int frames, typename Ops::Vector drive,
                                                  const StereoNoise& noise, History<Ops>& historyLeft,
                                                  History<Ops>& historyRight) noexcept {
    for (int i = 0; i < frames; i += Ops::kLanes) {
        typename Ops::Vector left = guarded<Ops>(Ops::load(inLeft + i), noise.left + i);
        typename Ops::Vector right = guarded<Ops>(Ops::load(inRight + i), noise.right + i);
        if constexpr (Saturating) {
            left = saturated<Ops>(left, drive, historyLeft);
            right = saturated<Ops>(right, drive, historyRight);
        }
        if constexpr (sizeof(Sample) == sizeof(float)) {
            // Unsaturated, a guarded sample is at least 1.18e-23 or NaN: never a float zero.
            const typename Ops::Floats l = dithered<Ops, Saturating>(left, noise.left + i + 1);
            const typename Ops::Floats r = dithered<Ops, Saturating>(right, noise.right + i + 1);
            Ops::store(outLeft + i, l);
            Ops::store(outRight + i, r);
        } else {
            Ops::store(outLeft + i, left);
            Ops::store(outRight + i, right);
        }
    }
}

template <typename Ops, StereoNoiseFunction FormNoise, typename Sample>
void processStereoVectorBlock(const Sample* const* inputs, Sample* const* outputs, std::int32_t frames, float asym,
                              ChannelState& left, ChannelState& right) noexcept {
    const double drive = driveFromAsym(asym);
    if (frames <= 0) return;
    const bool saturating = drive != 0.0;
    const typename Ops::Vector driveVector = Ops::set(drive);
    History<Ops> historyLeft = loadHistory<Ops>(left), historyRight = loadHistory<Ops>(right);
    StereoNoise noise;
    const int vectorFrames = frames & ~(Ops::kLanes - 1);
    for (int done = 0; done < vectorFrames;) {
        const int chunk = vectorFrames - done < kNoiseChunkFrames ? vectorFrames - done : kNoiseChunkFrames;
        FormNoise(left.noise, right.noise, chunk, noise);
        const Sample* inLeft = inputs[0] + done;
        const Sample* inRight = inputs[1] + done;
        Sample* outLeft = outputs[0] + done;
        Sample* outRight = outputs[1] + done;
        if (saturating) {
            processStereoChunk<Ops, true>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise, historyLeft,
                                          historyRight);
        } else {
            processStereoChunk<Ops, false>(inLeft, inRight, outLeft, outRight, chunk, driveVector, noise,
                                           historyLeft, historyRight);
        }
        done += chunk;
    }
    if (saturating && vectorFrames > 0) {
        storeHistory(historyLeft, left);
        storeHistory(historyRight, right);
    }
    if (vectorFrames < frames) {
        const Sample* tailIn[2] = {inputs[0] + vectorFrames, inputs[1] + vectorFrames};
        Sample* tailOut[2] = {outputs[0] + vectorFrames, outputs[1] + vectorFrames};
        if constexpr (sizeof(Sample) == sizeof(float)) {
            processStereoFloatLiteral<fusedMultiplyAdd, ditherStep>(tailIn, tailOut, frames - vectorFrames, asym,
                                                                    left, right);
        } else {
            processStereoDoubleLiteral(tailIn, tailOut, frames - vectorFrames, asym, left, right);
        }
    }
}

}  // namespace
}  // namespace tavelmorine::kernels
