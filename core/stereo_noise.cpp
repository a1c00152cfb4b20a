#include "stereo_noise.h"

#include <cstddef>

#include "xorshift_jump.h"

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

constexpr std::uint32_t step(std::uint32_t n) noexcept { return xorshiftStep(n); }

constexpr int kSegment = 32;  // steps per jump
constexpr int kLeftSegments = kNoiseChunkFrames / kSegment;
constexpr int kRightSegments = 2 * kLeftSegments;
constexpr int kOrbitLength = 2 * kNoiseChunkFrames + 1;
constexpr int kOrbitStates = kOrbitLength + 3;  // what the walk may read

constexpr JumpTable kJump = makeJumpTable(kSegment);

[[gnu::always_inline]] constexpr std::uint32_t jump(std::uint32_t n) noexcept { return jumpWith(kJump, n); }

static_assert(jump(1u) == [] {
    std::uint32_t n = 1;
    for (int s = 0; s < kSegment; ++s) n = step(n);
    return n;
}());

#if !defined(__x86_64__)
// Close on the 32-bit circle: less than 2^30 apart either way, in one compare.
// (x86-64 makes the same test in the assembly of twoDecisions.)
inline std::uint32_t closeStates(std::uint32_t leftBiased, std::uint32_t right) noexcept {
    return (leftBiased - right) < kCloseLimit ? 1u : 0u;
}
#endif

#if defined(__SSE2__)
[[gnu::always_inline]] inline __m128i stepLanes(__m128i n) noexcept {
    n = _mm_xor_si128(n, _mm_slli_epi32(n, 13));
    n = _mm_xor_si128(n, _mm_srli_epi32(n, 17));
    return _mm_xor_si128(n, _mm_slli_epi32(n, 5));
}

// Four steps of four segments, turned from rows of steps into runs of each
// segment's states and stored at out + s * kSegment + t.
[[gnu::always_inline]] inline void storeTransposed(const __m128i (&row)[4], std::uint32_t* out, int t) noexcept {
    const __m128i t01lo = _mm_unpacklo_epi32(row[0], row[1]);
    const __m128i t23lo = _mm_unpacklo_epi32(row[2], row[3]);
    const __m128i t01hi = _mm_unpackhi_epi32(row[0], row[1]);
    const __m128i t23hi = _mm_unpackhi_epi32(row[2], row[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), _mm_unpacklo_epi64(t01lo, t23lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kSegment + t), _mm_unpackhi_epi64(t01lo, t23lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * kSegment + t), _mm_unpacklo_epi64(t01hi, t23hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * kSegment + t), _mm_unpackhi_epi64(t01hi, t23hi));
}

// Segments of kSegment states, four per vector, three vectors advancing side
// by side so their step latencies overlap: vector v's lane s starts at
// starts[v][s] and fills out[v] + s * kSegment + 0 .. kSegment - 1.
[[gnu::always_inline]] inline void orbitSegments(const std::uint32_t (&starts)[3][4], std::uint32_t* const (&out)[3]) noexcept {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[0]));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[1]));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[2]));
    for (int t = 0; t < kSegment; t += 4) {
        __m128i rowA[4], rowB[4], rowC[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            rowA[r] = a;
            rowB[r] = b;
            rowC[r] = c;
            a = stepLanes(a);
            b = stepLanes(b);
            c = stepLanes(c);
        }
        storeTransposed(rowA, out[0], t);
        storeTransposed(rowB, out[1], t);
        storeTransposed(rowC, out[2], t);
    }
}
#else
void orbitSegments(const std::uint32_t (&starts)[3][4], std::uint32_t* const (&out)[3]) noexcept {
    for (int v = 0; v < 3; ++v) {
        for (int s = 0; s < 4; ++s) {
            std::uint32_t n = starts[v][s];
            for (int t = 0; t < kSegment; ++t) {
                out[v][s * kSegment + t] = n;
                n = step(n);
            }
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
        const std::uint32_t close = 0u - static_cast<std::uint32_t>(withinDecorrelationWindow(l, once));
        r = (once & ~close) | (twice & close);
        states.left[i] = l;
        states.right[i] = r;
    }
    left = l;
    right = r;
}

// Two frames of the right index: the first frame compares the left state with
// orbit[k + 1]; the second compares the next left state with orbit[k + 2] or
// orbit[k + 3], both formed before the first decision is known. Advances k
// by 2 to 4 and returns the right state after the first frame. Branch-free:
// the decisions are coin flips that no predictor can learn.
[[gnu::always_inline]] inline std::uint32_t twoDecisions(const std::uint32_t* orbit, std::size_t& k, std::uint32_t first,
                                  std::uint32_t second) noexcept {
#if defined(__x86_64__)
    // GCC turns the portable form below into a branch; this keeps the chain
    // through k at one load, five single-cycle steps and no mispredictions.
    std::uint32_t a, b, c;
    __asm__("movl 4(%[orbit],%[k],4), %[a]\n\t"
            "movl 8(%[orbit],%[k],4), %[b]\n\t"
            "movl 12(%[orbit],%[k],4), %[c]\n\t"
            "subl %[a], %[first]\n\t"
            "negl %[c]\n\t"
            "addl %[second], %[c]\n\t"
            "subl %[b], %[second]\n\t"
            "cmpl %[limit], %[first]\n\t"
            "cmovbl %[c], %[second]\n\t"
            "cmovbl %[b], %[a]\n\t"
            "adcq $2, %[k]\n\t"
            "cmpl %[limit], %[second]\n\t"
            "adcq $0, %[k]"
            : [k] "+r"(k), [a] "=&r"(a), [b] "=&r"(b), [c] "=&r"(c), [first] "+r"(first), [second] "+r"(second)
            : [orbit] "r"(orbit), [limit] "i"(kCloseLimit), "m"(*reinterpret_cast<const std::uint32_t(*)[kOrbitStates]>(orbit))
            : "cc");
    return a;
#else
    const std::uint32_t a = orbit[k + 1], b = orbit[k + 2], c = orbit[k + 3];
    const std::uint32_t c0 = closeStates(first, a);
    const std::uint32_t pick = 0u - c0;
    const std::uint32_t ifOnce = second - b, ifTwice = second - c;
    const std::uint32_t then = ifOnce ^ ((ifOnce ^ ifTwice) & pick);
    const std::uint32_t c1 = then < kCloseLimit ? 1u : 0u;
    k += 2 + c0 + c1;
    return a ^ ((a ^ b) & pick);
#endif
}

// Both plain orbits of a full chunk: the left states before and after every
// frame in states.left, and orbit[0 .. kOrbitStates - 1] of the right one
// from its current state, more than two steps per frame can reach. Returns
// the left state after the chunk.
[[gnu::always_inline]] inline std::uint32_t plainOrbits(std::uint32_t left, std::uint32_t right, StereoNoise& states,
                                                        std::uint32_t* orbit) noexcept {
    static_assert(kLeftSegments == 4 && kRightSegments == 8);
    std::uint32_t starts[3][4];
    starts[0][0] = left;
    for (int s = 1; s < 4; ++s) starts[0][s] = jump(starts[0][s - 1]);
    starts[1][0] = right;
    for (int s = 1; s < 8; ++s) starts[s / 4 + 1][s % 4] = jump(starts[(s - 1) / 4 + 1][(s - 1) % 4]);
    std::uint32_t* const out[3] = {states.left, orbit, orbit + 4 * kSegment};
    orbitSegments(starts, out);
    const std::uint32_t leftEnd = jump(starts[0][3]);
    states.left[kNoiseChunkFrames] = leftEnd;
    orbit[kOrbitLength - 1] = jump(starts[2][3]);
    for (int k = kOrbitLength; k < kOrbitStates; ++k) orbit[k] = step(orbit[k - 1]);
    return leftEnd;
}

// Walks the right index two frames at a time, deciding the second frame's
// step for both outcomes of the first so the chain through memory is half
// as long.
[[gnu::always_inline]] inline void walkInPairs(const std::uint32_t* orbit, StereoNoise& states) noexcept {
    const std::uint32_t* leftStates = states.left;
    std::uint32_t* rightStates = states.right;
    rightStates[0] = orbit[0];
    std::size_t k = 0;
    for (int i = 0; i < kNoiseChunkFrames; i += 2) {
        std::uint32_t first = leftStates[i + 1] + kCloseBias;
        std::uint32_t second = leftStates[i + 2] + kCloseBias;
        rightStates[i + 1] = twoDecisions(orbit, k, first, second);
        rightStates[i + 2] = orbit[k];
    }
}

}  // namespace

void runStereoNoise(std::uint32_t& left, std::uint32_t& right, int frames, StereoNoise& states) noexcept {
    if (frames < kNoiseChunkFrames) {
        runShort(left, right, frames, states);
        return;
    }
    std::uint32_t orbit[kOrbitStates];
    left = plainOrbits(left, right, states, orbit);
    walkInPairs(orbit, states);
    right = states.right[kNoiseChunkFrames];
}

}  // namespace tavelmorine
