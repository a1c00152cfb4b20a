#pragma once

#include <cstdint>

#include "channel_state.h"

namespace tavelmorine {

// The implementations of the stereo block processors. processStereoFloat and
// processStereoDouble run the best one the CPU supports, chosen once when the
// module loads; all of them produce the same bits as the literal form.
enum class StereoPath {
    literal,  // one frame at a time, as the effect is defined
    sse2,     // two samples per vector, fused multiply-add built from exact double arithmetic
    avx2,     // four samples per vector, hardware fused multiply-add
#if defined(__aarch64__)
    neon,     // two samples per vector on 64-bit ARM, hardware fused multiply-add
#endif
};

inline constexpr StereoPath kStereoPaths[] = {StereoPath::literal, StereoPath::sse2, StereoPath::avx2,
#if defined(__aarch64__)
                                              StereoPath::neon,
#endif
};

const char* stereoPathName(StereoPath path) noexcept;

// True when this build contains the path and this CPU can run it.
bool stereoPathAvailable(StereoPath path) noexcept;

// The path processStereoFloat and processStereoDouble use.
StereoPath selectedStereoPath() noexcept;

// The block processors on a given path, for tests and benchmarks. A path that
// is not available runs the literal form instead.
void processStereoFloatOn(StereoPath path, const float* const* inputs, float* const* outputs,
                          std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept;
void processStereoDoubleOn(StereoPath path, const double* const* inputs, double* const* outputs,
                           std::int32_t frames, float asym, ChannelState& left, ChannelState& right) noexcept;

}  // namespace tavelmorine
