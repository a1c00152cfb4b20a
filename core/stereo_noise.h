#pragma once

#include <cstdint>

namespace tavelmorine {

inline constexpr int kNoiseChunkFrames = 128;

// decorrelateRight's condition in one comparison: left and right less than
// 2^30 apart either way on the 32-bit circle.
inline constexpr std::uint32_t kCloseBias = 0x3FFFFFFFu;
inline constexpr std::uint32_t kCloseLimit = 0x7FFFFFFFu;
inline constexpr bool withinDecorrelationWindow(std::uint32_t left, std::uint32_t right) noexcept {
    return left - right + kCloseBias < kCloseLimit;
}

// The two generator states of the stereo effect around every frame of a chunk:
// left[i] and right[i] are the states before frame i, so left[i + 1] and
// right[i + 1] are those after its steps (the right one's extra step
// included). Entries 0 to frames are valid.
struct StereoNoise {
    std::uint32_t left[kNoiseChunkFrames + 1];
    std::uint32_t right[kNoiseChunkFrames + 1];
};

// Runs both generators through 1 to kNoiseChunkFrames frames, exactly as the
// frame-by-frame processors step them, and leaves the final states in left and
// right. Branch-free and allocation-free.
void runStereoNoise(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept;

#if defined(__x86_64__) || defined(__i386__)
// The same, for CPUs with AVX2 only.
void runStereoNoiseAvx2(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept;
#endif

}  // namespace tavelmorine
