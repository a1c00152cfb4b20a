// The plain orbits of the AVX2 noise chunks (stereo_noise_avx2.h).
//
// Compiled for the baseline CPU; only the functions marked with the target
// attribute use AVX2 (see stereo_block_avx2.cpp).
#include "stereo_noise_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <array>

#include "xorshift_jump.h"

namespace tavelmorine {
namespace {

constexpr int kLanes = 8;
constexpr int kSteps = 16;  // states per segment of a full chunk
static_assert(kLanes * kSteps == kNoiseChunkFrames);

// A short chunk's segments are 4 or 8 steps long, so that its orbits are no
// longer than it needs: a 32-frame block forms a quarter of a full chunk's.
template <int Steps>
struct OrbitJumps {
    static constexpr SegmentJumps segments = makeSegmentJumps(Steps);
    static constexpr JumpTable vector = makeJumpTable(kLanes * Steps);
};

TAVELMORINE_NOISE_AVX2_INLINE __m256i stepLanes(__m256i n) noexcept {
    n = _mm256_xor_si256(n, _mm256_slli_epi32(n, 13));
    n = _mm256_xor_si256(n, _mm256_srli_epi32(n, 17));
    return _mm256_xor_si256(n, _mm256_slli_epi32(n, 5));
}

// Rows of eight lanes (row r: step r of every segment) turned into columns
// (column j: steps 0..7 of segment j).
TAVELMORINE_NOISE_AVX2_INLINE void transpose(__m256i (&v)[8]) noexcept {
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(v[4], v[5]), t5 = _mm256_unpackhi_epi32(v[4], v[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(v[6], v[7]), t7 = _mm256_unpackhi_epi32(v[6], v[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    v[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    v[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    v[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    v[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    v[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    v[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    v[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    v[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Rows r..r+3 of eight lanes (step r of every segment) stored as columns
// (segment j's states r..r+3 at out[j * Steps + r]), for segments shorter
// than the eight-row transpose.
template <int Steps>
TAVELMORINE_NOISE_AVX2_INLINE void storeFourRows(const __m256i (&v)[4], std::uint32_t* out, std::uint32_t* biased,
                                                 std::uint32_t bias) noexcept {
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    // Each holds segment j in its low half and segment j + 4 in its high half.
    const __m256i columns[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                                _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const __m128i low = _mm256_castsi256_si128(columns[j]), high = _mm256_extracti128_si256(columns[j], 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j * Steps), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (j + 4) * Steps), high);
        if (biased != nullptr) {
            const __m128i b = _mm_set1_epi32(static_cast<int>(bias));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(biased + j * Steps), _mm_add_epi32(low, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(biased + (j + 4) * Steps), _mm_add_epi32(high, b));
        }
    }
}

// Rows consecutive states of each run's lanes, the three step chains side by
// side; lanes are left one step past the last row.
template <int Rows>
TAVELMORINE_NOISE_AVX2_INLINE void stepRuns(__m256i (&lanes)[3], __m256i (&rows)[3][Rows]) noexcept {
#pragma GCC unroll 8
    for (int r = 0; r < Rows; ++r) {
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) {
            rows[v][r] = lanes[v];
            lanes[v] = stepLanes(lanes[v]);
        }
    }
}

// Three runs of 8 * Steps consecutive orbit states, each from the eight
// segment starts in its lanes, in time order at out[v][0..8 * Steps - 1] (and
// plus a bias at biased, for run 0). The three step chains advance side by
// side so their latencies overlap. Returns each run's lanes advanced by a
// whole segment, so lane 7 holds the state after its last one.
template <int Steps>
TAVELMORINE_NOISE_AVX2_INLINE void orbitRuns(__m256i (&lanes)[3], std::uint32_t* const (&out)[3],
                                             std::uint32_t* biased, std::uint32_t bias) noexcept {
    if constexpr (Steps < 8) {
#pragma GCC unroll 2
        for (int r = 0; r < Steps; r += 4) {
            __m256i rows[3][4];
            stepRuns(lanes, rows);
#pragma GCC unroll 3
            for (int v = 0; v < 3; ++v) storeFourRows<Steps>(rows[v], out[v] + r, v == 0 ? biased + r : nullptr, bias);
        }
    } else {
#pragma GCC unroll 2
        for (int half = 0; half < Steps; half += 8) {
            __m256i rows[3][8];
            stepRuns(lanes, rows);
#pragma GCC unroll 3
            for (int v = 0; v < 3; ++v) {
                transpose(rows[v]);
#pragma GCC unroll 8
                for (int j = 0; j < 8; ++j) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[v] + j * Steps + half), rows[v][j]);
                    if (v == 0) {
                        _mm256_storeu_si256(reinterpret_cast<__m256i*>(biased + j * Steps + half),
                                            _mm256_add_epi32(rows[v][j], _mm256_set1_epi32(static_cast<int>(bias))));
                    }
                }
            }
        }
    }
}

// Segment starts first, first + Steps, ..., first + 7 * Steps along the
// orbit, built in registers (eight stores read back as one vector would
// stall).
template <int Steps>
TAVELMORINE_NOISE_AVX2_INLINE __m256i segmentStarts(std::uint32_t first) noexcept {
    const std::array<std::uint32_t, 8> s = eightSegmentStarts(OrbitJumps<Steps>::segments, first);
    return _mm256_setr_epi32(static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]),
                             static_cast<int>(s[3]), static_cast<int>(s[4]), static_cast<int>(s[5]),
                             static_cast<int>(s[6]), static_cast<int>(s[7]));
}

TAVELMORINE_NOISE_AVX2_INLINE std::uint32_t lastLane(__m256i v) noexcept {
    return static_cast<std::uint32_t>(_mm256_extract_epi32(v, 7));
}

// The left orbit's first 8 * Steps states and the right one's 16 * Steps:
// right segments 8..15 start 8 * Steps along, one jump, then both halves'
// starts in parallel. The states after them are the last lanes advanced.
template <int Steps>
TAVELMORINE_NOISE_AVX2_INLINE void prepare(std::uint32_t left, std::uint32_t right, NoiseChunkAvx2& chunk) noexcept {
    constexpr int kRun = kLanes * Steps;
    __m256i lanes[3] = {segmentStarts<Steps>(left), segmentStarts<Steps>(right),
                        segmentStarts<Steps>(jumpWith(OrbitJumps<Steps>::vector, right))};
    std::uint32_t* const out[3] = {chunk.states.left, chunk.orbit, chunk.orbit + kRun};
    orbitRuns<Steps>(lanes, out, chunk.biasedLeft, kSignedCloseBias);
    const std::uint32_t leftAfter = lastLane(lanes[0]);
    chunk.orbit[2 * kRun] = lastLane(lanes[2]);
    chunk.states.left[kRun] = leftAfter;
    chunk.biasedLeft[kRun] = leftAfter + kSignedCloseBias;
    chunk.states.right[0] = right;
}

// The shortest segments that cover frames.
TAVELMORINE_NOISE_AVX2_INLINE void prepareFor(std::uint32_t left, std::uint32_t right, NoiseChunkAvx2& chunk,
                                              int frames) noexcept {
    if (frames <= kLanes * 4) prepare<4>(left, right, chunk);
    else if (frames <= kLanes * 8) prepare<8>(left, right, chunk);
    else prepare<kSteps>(left, right, chunk);
}

}  // namespace

TAVELMORINE_NOISE_AVX2 void prepareStereoNoiseAvx2(std::uint32_t left, std::uint32_t right, NoiseChunkAvx2& chunk,
                                                   int frames) noexcept {
    prepareFor(left, right, chunk, frames);
}

TAVELMORINE_NOISE_AVX2 void runStereoNoiseAvx2(std::uint32_t& left, std::uint32_t& right, int frames,
                                               StereoNoise& states) noexcept {
    if (frames < kVectorNoiseFrames) {
        runStereoNoise(left, right, frames, states);
        return;
    }
    NoiseChunkAvx2 chunk;
    prepareFor(left, right, chunk, frames);
    NoiseWalk walk;
    for (int first = 1; first <= frames; first += 8) walkStereoNoiseAvx2(chunk, walk, first);
    states = chunk.states;
    left = states.left[frames];
    right = states.right[frames];
}

}  // namespace tavelmorine

#endif
