// Two samples of a channel per vector, across time, for every x86 CPU (the
// 32-bit Windows build assumes no more than SSE2). Every operation is the
// literal form's, in its order; the one fused multiply-add is built from exact
// double arithmetic (see exactFusedMultiplyAdd), so no CPU without an FMA
// unit pays for an integer emulation on every sample.
#include "stereo_kernels.h"

#if defined(TAVELMORINE_X86_KERNELS)

#include "vector_ops_sse2.h"

#include "stereo_noise.h"
#include "stereo_vector_block.h"

namespace tavelmorine::kernels {

constinit const StereoBlocks kSse2StereoBlocks{&processStereoVectorBlock<Sse2Ops, runStereoNoise, float>,
                                               &processStereoVectorBlock<Sse2Ops, runStereoNoise, double>, nullptr,
                                               nullptr};

}  // namespace tavelmorine::kernels

#endif
