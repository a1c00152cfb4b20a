#pragma once

#include <cstdint>

namespace tavelmorine {

#if defined(__x86_64__) || defined(__i386__)

inline constexpr int kStreamChunkFrames = 120;  // a multiple of 8
inline constexpr int kStreamCapacity = 2048;

// Both generators of the stereo effect over a whole block, a chunk of frames
// at a time, for CPUs with AVX2 only. Every right state lies on the plain
// orbit of the right state at the start of the block, so both plain orbits
// are generated ahead of use, independently of the right channel's extra
// steps; the extra steps only pick positions along the right orbit.
struct NoiseStream {
    // The right states around every frame of the current chunk.
    alignas(64) std::uint32_t rightStates[256];
    // Plain orbit of the left state: left[j] is the state at left position
    // leftStart + j; leftBiased holds the same plus a bias, for the closeness
    // test.
    std::uint32_t leftBiased[kStreamCapacity];
    // Stores to rightStates and loads from leftBiased and right never share
    // their address bits 0 to 11 (which the CPU would take for a dependence):
    // leftBiased starts 1 KiB and right 512 bytes past rightStates, modulo
    // 4 KiB, and neither is read more than 3 KiB past its start position.
    std::uint32_t padding[896];
    std::uint32_t right[kStreamCapacity];
    std::uint32_t left[kStreamCapacity];
    int frames;         // frames in the whole stream
    int frame;          // frames done: the left position
    int rightPosition;  // position of the right state on its orbit
    int leftStart, leftEnd, rightStart, rightEnd;
    std::uint32_t leftNext, rightNext;  // the states at leftEnd and rightEnd
};

// The states before and after every frame of one chunk: left[i] and right[i]
// before frame i, left[i + 1] and right[i + 1] after its steps. Entries 0 to
// frames are valid until the next chunk.
struct ChunkNoise {
    const std::uint32_t* left;
    const std::uint32_t* right;
};

// A stream of the given number of frames (a multiple of 4) from these states.
void startNoiseStream(NoiseStream& stream, std::uint32_t left, std::uint32_t right, int frames) noexcept;

// Steps both generators through the next 4 to kStreamChunkFrames frames (a
// multiple of 4), exactly as the frame-by-frame processors do.
ChunkNoise advanceNoiseStreamAvx2(NoiseStream& stream, int frames) noexcept;

// The generator states after the frames done so far.
std::uint32_t leftNoiseState(const NoiseStream& stream) noexcept;
std::uint32_t rightNoiseState(const NoiseStream& stream) noexcept;

#endif

}  // namespace tavelmorine
