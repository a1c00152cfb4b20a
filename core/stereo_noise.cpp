#include "stereo_noise.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The generators are serial: each state depends on the one before. Two facts
// make them cheap anyway. The right generator takes one or two plain steps per
// frame, so every state it reaches lies on the plain orbit of its state at the
// start of the chunk, and its extra step only moves an index along that orbit
// by 1 or 2. And a plain xorshift orbit can be computed in independent pieces:
// the step is linear over GF(2), so jumping 32 steps ahead is one 32x32 bit
// matrix, applied with four byte-indexed tables.
namespace tavelmorine {
namespace {

constexpr std::uint32_t step(std::uint32_t n) noexcept {
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    return n;
}

constexpr int kSegment = 32;  // steps per jump
constexpr int kLeftSegments = kNoiseChunkFrames / kSegment;
constexpr int kRightSegments = 2 * kLeftSegments;
constexpr int kOrbitLength = 2 * kNoiseChunkFrames + 1;

using JumpTable = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr JumpTable makeJumpTable() noexcept {
    std::array<std::uint32_t, 32> column{};
    for (int bit = 0; bit < 32; ++bit) {
        std::uint32_t n = std::uint32_t{1} << bit;
        for (int s = 0; s < kSegment; ++s) n = step(n);
        column[bit] = n;
    }
    JumpTable table{};
    for (int part = 0; part < 4; ++part) {
        for (int value = 0; value < 256; ++value) {
            std::uint32_t image = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if ((value >> bit) & 1) image ^= column[8 * part + bit];
            }
            table[part][value] = image;
        }
    }
    return table;
}

constexpr JumpTable kJump = makeJumpTable();

constexpr std::uint32_t jump(std::uint32_t n) noexcept {
    return kJump[0][n & 0xFF] ^ kJump[1][(n >> 8) & 0xFF] ^ kJump[2][(n >> 16) & 0xFF] ^ kJump[3][n >> 24];
}

static_assert(jump(1u) == [] {
    std::uint32_t n = 1;
    for (int s = 0; s < kSegment; ++s) n = step(n);
    return n;
}());

// Close on the 32-bit circle: less than 2^30 apart either way, in one compare.
inline std::uint32_t closeStates(std::uint32_t leftBiased, std::uint32_t right) noexcept {
    return (leftBiased - right) < 0x7FFFFFFFu ? 1u : 0u;
}
constexpr std::uint32_t kCloseBias = 0x3FFFFFFFu;

#if defined(__SSE2__)
// Writes states 0..kSegment-1 of every lane's segment: lane s of vector v
// starts at starts[4v + s] and fills out[4v + s] + 0 .. kSegment - 1.
template <int Vectors>
void orbitSegments(const std::uint32_t* starts, std::uint32_t* const* out) noexcept {
    __m128i lanes[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        lanes[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + 4 * v));
    }
    for (int t = 0; t < kSegment; t += 4) {
        for (int v = 0; v < Vectors; ++v) {
            __m128i row[4];
            for (int r = 0; r < 4; ++r) {
                row[r] = lanes[v];
                __m128i n = lanes[v];
                n = _mm_xor_si128(n, _mm_slli_epi32(n, 13));
                n = _mm_xor_si128(n, _mm_srli_epi32(n, 17));
                n = _mm_xor_si128(n, _mm_slli_epi32(n, 5));
                lanes[v] = n;
            }
            // 4x4 transpose: rows are steps, columns segments.
            const __m128i t01lo = _mm_unpacklo_epi32(row[0], row[1]);
            const __m128i t23lo = _mm_unpacklo_epi32(row[2], row[3]);
            const __m128i t01hi = _mm_unpackhi_epi32(row[0], row[1]);
            const __m128i t23hi = _mm_unpackhi_epi32(row[2], row[3]);
            const __m128i segment[4] = {_mm_unpacklo_epi64(t01lo, t23lo), _mm_unpackhi_epi64(t01lo, t23lo),
                                        _mm_unpacklo_epi64(t01hi, t23hi), _mm_unpackhi_epi64(t01hi, t23hi)};
            for (int s = 0; s < 4; ++s) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[4 * v + s] + t), segment[s]);
            }
        }
    }
}
#else
template <int Vectors>
void orbitSegments(const std::uint32_t* starts, std::uint32_t* const* out) noexcept {
    for (int s = 0; s < 4 * Vectors; ++s) {
        std::uint32_t n = starts[s];
        for (int t = 0; t < kSegment; ++t) {
            out[s][t] = n;
            n = step(n);
        }
    }
}
#endif

void runShort(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept {
    std::uint32_t l = left, r = right;
    states.left[0] = l;
    states.right[0] = r;
    for (int i = 1; i <= frames; ++i) {
        l = step(l);
        const std::uint32_t once = step(r);
        const std::uint32_t twice = step(once);
        const std::uint32_t close = 0u - closeStates(l + kCloseBias, once);
        r = (once & ~close) | (twice & close);
        states.left[i] = l;
        states.right[i] = r;
    }
    left = l;
    right = r;
}

}  // namespace

void runStereoNoise(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept {
    if (frames < kNoiseChunkFrames) {
        runShort(left, right, frames, states);
        return;
    }

    // Plain orbits: the left states of the chunk and enough of the right
    // orbit for two steps per frame.
    std::uint32_t orbit[kOrbitLength + 3];
    std::uint32_t starts[kLeftSegments + kRightSegments];
    std::uint32_t* out[kLeftSegments + kRightSegments];
    starts[0] = left;
    starts[kLeftSegments] = right;
    for (int s = 0; s < kLeftSegments; ++s) out[s] = states.left + s * kSegment;
    for (int s = 0; s < kRightSegments; ++s) out[kLeftSegments + s] = orbit + s * kSegment;
    for (int s = 1; s < kLeftSegments; ++s) starts[s] = jump(starts[s - 1]);
    for (int s = 1; s < kRightSegments; ++s) starts[kLeftSegments + s] = jump(starts[kLeftSegments + s - 1]);
    orbitSegments<(kLeftSegments + kRightSegments) / 4>(starts, out);
    const std::uint32_t leftEnd = jump(starts[kLeftSegments - 1]);
    states.left[kNoiseChunkFrames] = leftEnd;
    orbit[kOrbitLength - 1] = jump(starts[kLeftSegments + kRightSegments - 1]);

    // Walk the right index two frames at a time, deciding the second frame's
    // step for both outcomes of the first so the chain through memory is half
    // as long.
    const std::uint32_t* leftStates = states.left;
    std::uint32_t* rightStates = states.right;
    rightStates[0] = right;
    std::uint32_t k = 0;
    for (int i = 0; i < kNoiseChunkFrames; i += 2) {
        const std::uint32_t a = orbit[k + 1], b = orbit[k + 2], c = orbit[k + 3];
        const std::uint32_t first = leftStates[i + 1] + kCloseBias;
        const std::uint32_t second = leftStates[i + 2] + kCloseBias;
        const std::uint32_t c0 = closeStates(first, a);
        const std::uint32_t ifOnce = closeStates(second, b);
        const std::uint32_t ifTwice = closeStates(second, c);
        const std::uint32_t c1 = ifOnce ^ ((ifOnce ^ ifTwice) & (0u - c0));
        const std::uint32_t pick = 0u - c0;
        rightStates[i + 1] = (a & ~pick) | (b & pick);
        k += 2 + c0 + c1;
        rightStates[i + 2] = orbit[k];
    }
    left = leftEnd;
    right = rightStates[kNoiseChunkFrames];
}

}  // namespace tavelmorine
