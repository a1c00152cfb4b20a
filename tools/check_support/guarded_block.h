#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "guard_sample.h"

namespace check_support {

// What a processing grid counts over its blocks of stereo output.
struct GridFigures {
    std::uint64_t combinations = 0;
    std::uint64_t frames = 0;
    std::uint64_t nonFinite = 0;  // NaN or infinite output samples
    std::uint64_t subnormal = 0;  // subnormal output samples
    std::uint64_t overruns = 0;   // guard samples overwritten past a block or by a call of no frames
};

// How many samples past a block are watched in each channel; the buffers
// must have that much room after every block.
inline constexpr std::size_t kGuardFrames = 16;

// One block of `frames` frames that `process` writes to the channels `left`
// and `right` (each from the block's first frame): the kGuardFrames samples
// past the block hold the guard during the call and are put back afterwards
// (in place they are the next block's input). Counts the block's frames,
// its non-finite and subnormal samples and the guard samples overwritten.
template <typename Sample, typename Process>
void checkGuardedBlock(Sample* left, Sample* right, std::size_t frames, Process&& process, GridFigures& figures) {
    std::array<Sample, 2 * kGuardFrames> kept;
    std::size_t channelIndex = 0;
    for (Sample* channel : {left, right}) {
        Sample* past = channel + frames;
        std::copy_n(past, kGuardFrames, kept.begin() + static_cast<std::ptrdiff_t>(channelIndex * kGuardFrames));
        std::fill(past, past + kGuardFrames, guardSample<Sample>());
        ++channelIndex;
    }
    process();
    channelIndex = 0;
    for (Sample* channel : {left, right}) {
        for (std::size_t i = 0; i < frames; ++i) {
            const Sample value = channel[i];
            figures.nonFinite += !std::isfinite(value);
            figures.subnormal += value != 0 && std::fabs(value) < std::numeric_limits<Sample>::min();
        }
        Sample* past = channel + frames;
        for (std::size_t i = 0; i < kGuardFrames; ++i) figures.overruns += !holdsGuard(past[i]);
        std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(channelIndex * kGuardFrames), kGuardFrames, past);
        ++channelIndex;
    }
    figures.frames += frames;
}

// A call of no frames that `process` makes with the outputs `left` and
// `right` writes nothing: their first kGuardFrames samples hold the guard
// during it. Counts the guard samples overwritten.
template <typename Sample, typename Process>
void checkEmptyCall(Sample* left, Sample* right, Process&& process, GridFigures& figures) {
    for (Sample* channel : {left, right}) std::fill_n(channel, kGuardFrames, guardSample<Sample>());
    process();
    for (const Sample* channel : {left, right}) {
        for (std::size_t i = 0; i < kGuardFrames; ++i) figures.overruns += !holdsGuard(channel[i]);
    }
}

}  // namespace check_support
