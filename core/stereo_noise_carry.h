#pragma once

// The noise orbits a short block prepares beyond its own frames, kept for the
// blocks after it. A block's noise depends on nothing but the two generator
// states it starts from, so orbits prepared from earlier states serve a later
// block exactly when its states lie on them: the next state of a generator is
// a function of its state alone. A block that finds its states there skips
// forming its own orbits, which at 32 or 64 frames is most of what such a
// block costs beyond the same frames in a long one.
//
// The stereo effect keeps one beside its two ChannelState records. It holds
// nothing of the effect's own state: a block run with a fresh carry, or with
// none, gives the same bits and leaves the same states.
#include <cstddef>
#include <cstdint>

#include "stereo_noise.h"

namespace tavelmorine {

#if defined(__x86_64__) || defined(__i386__)
// A chunk's noise while the AVX2 path forms it. Within 4 KiB, so that the
// walk's loads (orbit, biasedLeft) never match its stores (states.right) in
// address bits 0 to 11, which would make each load wait for the store before
// it.
struct NoiseChunkAvx2 {
    alignas(32) std::uint32_t orbit[2 * kNoiseChunkFrames + 8];    // right plain orbit, 0..256
    alignas(32) std::uint32_t biasedLeft[kNoiseChunkFrames + 8];  // left[i] + kSignedCloseBias at i
    StereoNoise states;
};
static_assert(sizeof(NoiseChunkAvx2) <= 4096);

// Where the right generator's walk along a chunk's orbit stands: the extra
// steps at the start of the last four pairs of frames, and the offset of the
// current frame in its comparison. After a walk's eight-frame step,
// pairStart[0] holds the extra steps at its last frame.
struct NoiseWalk {
    std::size_t pairStart[4] = {};
    std::size_t offset = 0;
};
#endif

struct StereoNoiseCarry {
#if defined(__x86_64__) || defined(__i386__)
    // Two, so that a block can prepare the next one's orbits while it walks
    // its own.
    NoiseChunkAvx2 chunks[2]{};
    int current = 0;  // the chunk whose orbits are carried
    // Where the next block's states should lie: the left one at states.left
    // [left], the right one somewhere in orbit[rightFrom .. rightTo]. Nothing
    // is carried while rightTo < rightFrom.
    int left = 0;
    int rightFrom = 0;
    int rightTo = -1;
    // The walk ran on to frame walkedTo of that chunk (at least left, or -1):
    // a block that starts at left with the right state at states.right[left]
    // finds its right states there up to walkedTo, and walk is where the
    // walk stands after walkedTo.
    int walkedTo = -1;
    NoiseWalk walk;
#endif
};

}  // namespace tavelmorine
