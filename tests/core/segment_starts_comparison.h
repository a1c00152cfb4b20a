#pragma once

// The AVX2 noise chunks' two ways of finding their segment starts (scalar
// table jumps, GFNI affine products) against each other, shared by the
// GoogleTest suite and the plain program the Windows builds run under Wine:
// every chunk entry that the walk and the block processors read.
#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstdio>
#include <random>

#include "core/stereo_noise_avx2.h"

namespace tavelmorine::test {

struct StartsTally {
    long long chunks = 0;
    long long differences = 0;
};

inline bool sameChunkEntries(const NoiseChunkAvx2& a, const NoiseChunkAvx2& b, int covered) {
    for (int i = 0; i <= covered; ++i) {
        if (a.states.left[i] != b.states.left[i] || a.biasedLeft[i] != b.biasedLeft[i]) return false;
    }
    for (int i = 0; i <= 2 * covered; ++i) {
        if (a.orbit[i] != b.orbit[i]) return false;
    }
    return a.states.right[0] == b.states.right[0];
}

// Call only where segmentStartsAvailable(SegmentStarts::gfni).
inline StartsTally compareSegmentStarts(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    StartsTally tally;
    for (const int frames : {32, 33, 64, 65, kNoiseChunkFrames}) {
        const int covered = frames <= 32 ? 32 : frames <= 64 ? 64 : kNoiseChunkFrames;
        for (int k = 0; k < 2000; ++k) {
            // Single bits reach every column of every jump's matrix.
            const std::uint32_t left = k < 32 ? std::uint32_t{1} << k : static_cast<std::uint32_t>(rng()) | 1u;
            const std::uint32_t right = k < 32 ? std::uint32_t{1} << (31 - k) : static_cast<std::uint32_t>(rng()) | 1u;
            NoiseChunkAvx2 tables{}, gfni{};
            prepareStereoNoiseAvx2(SegmentStarts::tables, left, right, tables, frames);
            prepareStereoNoiseAvx2(SegmentStarts::gfni, left, right, gfni, frames);
            ++tally.chunks;
            if (!sameChunkEntries(tables, gfni, covered)) {
                if (tally.differences++ < 5) {
                    std::printf("  segment starts differ: %d frames from %08x, %08x\n", frames,
                                static_cast<unsigned>(left), static_cast<unsigned>(right));
                }
            }
        }
    }
    return tally;
}

}  // namespace tavelmorine::test

#endif
