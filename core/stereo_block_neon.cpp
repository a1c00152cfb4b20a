// Two samples of a channel per vector, across time, for 64-bit ARM, whose
// Advanced SIMD unit (NEON) every such processor has: the SSE2 path's body
// over NEON's operations. Every operation is the literal form's, in its
// order, so every bit matches; the fused multiply-add is the processor's,
// which rounds once.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_NEON_KERNELS)

#include "vector_ops_neon.h"

#include "noise.h"
#include "stereo_noise.h"
#include "stereo_vector_block.h"

namespace tavelmorine::kernels {
namespace {

// Both generators through a chunk frame by frame, exactly as the literal form
// steps them, the right one's extra step chosen without a branch. On ARM a
// generator step is three instructions (exclusive or with a shifted
// operand), so this serial walk takes fewer instructions than the orbit
// jumps of runStereoNoise, which suit x86.
inline void walkStereoNoise(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept {
    std::uint32_t l = left, r = right;
    states.left[0] = l;
    states.right[0] = r;
    for (int i = 0; i < frames; ++i) {
        advanceNoise(l);
        advanceNoise(r);
        std::uint32_t extra = r;
        advanceNoise(extra);
        r = withinDecorrelationWindow(l, r) ? extra : r;
        states.left[i + 1] = l;
        states.right[i + 1] = r;
    }
    left = l;
    right = r;
}

}  // namespace

constinit const StereoBlocks kNeonStereoBlocks{&processStereoVectorBlock<NeonOps, walkStereoNoise, float>,
                                               &processStereoVectorBlock<NeonOps, walkStereoNoise, double>, nullptr,
                                               nullptr};

}  // namespace tavelmorine::kernels

#endif
