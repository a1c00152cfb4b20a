// Every dispatch target against the literal form: output bits (all NaNs
// equal) and final channel states, over random and adversarial input.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bits.h"
#include "core/channel_paths.h"
#include "core/cpu_features.h"
#include "core/stereo_block.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_paths.h"
#include "stereo_signals.h"

namespace tavelmorine::test {
namespace {

enum class Buffers { separate, inPlace, crossed };

// With a carry, the path's carried form.
template <typename Sample>
void process(KernelPath path, const Sample* const* in, Sample* const* out, int frames, float asym, ChannelState& l,
             ChannelState& r, StereoNoiseCarry* carry) {
    if constexpr (sizeof(Sample) == 4) {
        if (path == KernelPath::literal) processStereoFloatLiteral(in, out, frames, asym, l, r);
        else if (carry != nullptr) processStereoFloatOn(path, in, out, frames, asym, l, r, *carry);
        else processStereoFloatOn(path, in, out, frames, asym, l, r);
    } else {
        if (path == KernelPath::literal) processStereoDoubleLiteral(in, out, frames, asym, l, r);
        else if (carry != nullptr) processStereoDoubleOn(path, in, out, frames, asym, l, r, *carry);
        else processStereoDoubleOn(path, in, out, frames, asym, l, r);
    }
}

// Runs one block on a path with the chosen buffer layout; returns {left, right} outputs.
template <typename Sample>
std::array<std::vector<Sample>, 2> runBlock(KernelPath path, Buffers buffers, const std::vector<Sample>& left,
                                            const std::vector<Sample>& right, float asym, ChannelState& l,
                                            ChannelState& r, StereoNoiseCarry* carry = nullptr) {
    const int frames = static_cast<int>(left.size());
    std::vector<Sample> a = left, b = right, outA(left.size()), outB(left.size());
    const Sample* in[2] = {a.data(), b.data()};
    switch (buffers) {
        case Buffers::separate: {
            Sample* out[2] = {outA.data(), outB.data()};
            process(path, in, out, frames, asym, l, r, carry);
            return {outA, outB};
        }
        case Buffers::inPlace: {
            Sample* out[2] = {a.data(), b.data()};
            process(path, in, out, frames, asym, l, r, carry);
            return {a, b};
        }
        case Buffers::crossed: {
            Sample* out[2] = {b.data(), a.data()};
            process(path, in, out, frames, asym, l, r, carry);
            return {b, a};
        }
    }
    return {};
}

::testing::AssertionResult sameStates(const ChannelState& expected, const ChannelState& actual) {
    for (int j = 0; j < 4; ++j) {
        auto same = sameBits(expected.history[j], actual.history[j]);
        if (!same) return same << " in history[" << j << "]";
    }
    if (expected.noise != actual.noise) {
        return ::testing::AssertionFailure() << "noise " << expected.noise << " != " << actual.noise;
    }
    return ::testing::AssertionSuccess();
}

ChannelState startState(std::mt19937_64& rng, int kind) {
    ChannelState s;
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::uint32_t> seed(1, 0xFFFFFFFFu);
    s.noise = seed(rng);
    if (kind == 1) {
        for (double& h : s.history) h = unit(rng) * 0.1;
    } else if (kind == 2) {
        for (double& h : s.history) h = std::numeric_limits<double>::quiet_NaN();
    }
    return s;
}

template <typename Sample>
class StereoPathsTest : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(StereoPathsTest, SampleTypes);

// Blocks of every size and signal kind, at every edge asym, in every buffer
// layout, on every path this machine can run, several blocks in a row.
TYPED_TEST(StereoPathsTest, EveryPathMatchesTheLiteralForm) {
    using Sample = TypeParam;
    int checked = 0;
    for (KernelPath path : kStereoPaths) {
        if (path == KernelPath::literal || !stereoPathAvailable(path)) continue;
        std::mt19937_64 rng(42);
        for (float asym : edgeAsyms()) {
            for (int size : testBlockSizes()) {
                const int kind = static_cast<int>(rng() % kSignalKinds);
                const auto layout = static_cast<Buffers>(rng() % 3);
                ChannelState expectedLeft = startState(rng, static_cast<int>(rng() % 3));
                ChannelState expectedRight = startState(rng, static_cast<int>(rng() % 3));
                if (rng() % 4 == 0) expectedRight.noise = expectedLeft.noise;  // generators in step
                ChannelState actualLeft = expectedLeft, actualRight = expectedRight;
                for (int block = 0; block < 3; ++block) {
                    const auto left = testSignal<Sample>(kind, size, asym, rng);
                    const auto right = testSignal<Sample>((kind + block) % kSignalKinds, size, asym, rng);
                    const auto expected =
                        runBlock(KernelPath::literal, Buffers::separate, left, right, asym, expectedLeft, expectedRight);
                    const auto actual = runBlock(path, layout, left, right, asym, actualLeft, actualRight);
                    for (int c = 0; c < 2; ++c) {
                        for (int i = 0; i < size; ++i) {
                            ASSERT_TRUE(sameBits(expected[c][i], actual[c][i]))
                                << kernelPathName(path) << " asym " << asym << " size " << size << " kind " << kind
                                << " block " << block << " channel " << c << " frame " << i;
                        }
                    }
                    ASSERT_TRUE(sameStates(expectedLeft, actualLeft)) << kernelPathName(path) << " left, size " << size;
                    ASSERT_TRUE(sameStates(expectedRight, actualRight)) << kernelPathName(path) << " right, size " << size;
                    ++checked;
                }
            }
        }
    }
    if (checked == 0) GTEST_SKIP() << "this CPU runs no vector path";
}

// Long random runs at the usual settings: millions of frames per path.
TYPED_TEST(StereoPathsTest, LongRandomRunsMatch) {
    using Sample = TypeParam;
    for (KernelPath path : kStereoPaths) {
        if (path == KernelPath::literal || !stereoPathAvailable(path)) continue;
        std::mt19937_64 rng(7);
        ChannelState expectedLeft = startState(rng, 0), expectedRight = startState(rng, 0);
        ChannelState actualLeft = expectedLeft, actualRight = expectedRight;
        std::uniform_int_distribution<int> size(1, 700);
        for (int block = 0; block < 3000; ++block) {
            const float asym = block % 3 == 0 ? 0.5f : (block % 3 == 1 ? 0.75f : 0.1f);
            const int frames = size(rng);
            const auto left = testSignal<Sample>(0, frames, asym, rng);
            const auto right = testSignal<Sample>(block % 17 == 0 ? 4 : 0, frames, asym, rng);
            const auto expected =
                runBlock(KernelPath::literal, Buffers::separate, left, right, asym, expectedLeft, expectedRight);
            const auto actual = runBlock(path, Buffers::separate, left, right, asym, actualLeft, actualRight);
            for (int c = 0; c < 2; ++c) {
                for (int i = 0; i < frames; ++i) {
                    ASSERT_TRUE(sameBits(expected[c][i], actual[c][i]))
                        << kernelPathName(path) << " block " << block << " channel " << c << " frame " << i;
                }
            }
            ASSERT_TRUE(sameStates(expectedLeft, actualLeft));
            ASSERT_TRUE(sameStates(expectedRight, actualRight));
        }
    }
}

// Runs one block through the literal form and through path's carried form,
// and compares outputs and states.
template <typename Sample>
::testing::AssertionResult sameCarriedBlock(KernelPath path, int kind, int frames, float asym, Buffers layout,
                                            std::mt19937_64& rng, ChannelState (&expected)[2],
                                            ChannelState (&actual)[2], StereoNoiseCarry& carry) {
    const auto left = testSignal<Sample>(kind, frames, asym, rng);
    const auto right = testSignal<Sample>((kind + 1) % kSignalKinds, frames, asym, rng);
    const auto want = runBlock(KernelPath::literal, Buffers::separate, left, right, asym, expected[0], expected[1]);
    const auto got = runBlock(path, layout, left, right, asym, actual[0], actual[1], &carry);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < frames; ++i) {
            auto same = sameBits(want[c][i], got[c][i]);
            if (!same) return same << " in channel " << c << " frame " << i;
        }
        auto same = sameStates(expected[c], actual[c]);
        if (!same) return same << " in channel " << c << "'s state";
    }
    return ::testing::AssertionSuccess();
}

// The carried forms over streams of blocks, against the literal form. The
// sizes exercise each way a block meets the carried orbits: found on them,
// past their end (formed afresh), formed during the block before (steady
// sizes), blocks with a frame-by-frame tail or none but a tail, and blocks
// too long to carry. The states also move under the carry: both or one of
// them reset, or a block run without the carry, which leaves the right state
// within the stretch of orbit where the carry looks for it. One carry
// serves a whole stream, the float and double forms alike.
TEST(StereoPaths, CarriedNoiseMatchesTheLiteralForm) {
    constexpr int kReset = 0, kResetLeft = -1, kResetRight = -3, kUncarried = -2;  // not sizes: what happens to the states
    struct Stream {
        const char* name;
        std::vector<int> sizes;  // repeated in turn
        int blocks;
        int precision;  // 0 float, 1 double, 2 either at random
    };
    std::vector<int> ramp;
    for (int n = 1; n <= 140; ++n) ramp.push_back(n);
    const Stream streams[] = {
        {"steady 32", {32}, 40, 0},         {"steady 64", {64}, 20, 1},      {"steady 128", {128}, 10, 2},
        {"steady 130", {130}, 8, 0},        {"steady 33", {33}, 30, 2},      {"steady 36", {36}, 30, 1},
        {"steady 4", {4}, 80, 2},           {"steady 16", {16}, 60, 0},      {"short and long", {3, 32, 2, 29, 1, 600, 64}, 50, 2},
        {"ramp", ramp, 140, 2},             {"resets", {32, 32, kReset, 48, kReset, 20, 20}, 60, 2},
        {"left resets", {32, 32, kResetLeft, 32, 16, kResetLeft}, 60, 2},
        {"right resets", {32, 32, kResetRight, 64, 64, kResetRight}, 60, 2},
        {"uncarried blocks", {32, kUncarried, 32, 8, kUncarried}, 60, 2},
    };
    int checked = 0;
    for (KernelPath path : kStereoPaths) {
        if (path == KernelPath::literal || !stereoPathAvailable(path)) continue;
        for (const Stream& stream : streams) {
            std::mt19937_64 rng(11);
            ChannelState expected[2] = {startState(rng, 1), startState(rng, 1)};
            ChannelState actual[2] = {expected[0], expected[1]};
            StereoNoiseCarry carry;
            for (int block = 0; block < stream.blocks; ++block) {
                const int frames = stream.sizes[static_cast<std::size_t>(block) % stream.sizes.size()];
                if (frames == kReset || frames == kResetLeft || frames == kResetRight) {
                    if (frames != kResetRight) expected[0] = actual[0] = startState(rng, 1);
                    if (frames != kResetLeft) expected[1] = actual[1] = startState(rng, 1);
                    continue;
                }
                if (frames == kUncarried) {
                    const std::vector<float> in(4, 0.25f);
                    runBlock(KernelPath::literal, Buffers::separate, in, in, 0.75f, expected[0], expected[1]);
                    runBlock(path, Buffers::separate, in, in, 0.75f, actual[0], actual[1]);
                    ASSERT_TRUE(sameStates(expected[0], actual[0]) && sameStates(expected[1], actual[1]));
                    continue;
                }
                const float asym = block % 3 == 2 ? 0.5f : (block % 3 == 1 ? 0.1f : 0.75f);
                const int kind = std::array<int, 5>{0, 1, 3, 5, 4}[static_cast<std::size_t>(block) % 5];
                const auto layout = static_cast<Buffers>(block % 3);
                const bool asDouble = stream.precision == 2 ? rng() % 2 == 0 : stream.precision == 1;
                const auto same =
                    asDouble
                        ? sameCarriedBlock<double>(path, kind, frames, asym, layout, rng, expected, actual, carry)
                        : sameCarriedBlock<float>(path, kind, frames, asym, layout, rng, expected, actual, carry);
                ASSERT_TRUE(same) << kernelPathName(path) << ", " << stream.name << ", block " << block << " of "
                                  << frames << (asDouble ? " doubles" : " floats");
                ++checked;
            }
        }
    }
    if (checked == 0) GTEST_SKIP() << "this CPU runs no vector path";
}

#if defined(__x86_64__) || defined(__i386__)
// What the carry is for: in a stream of blocks of one length from 4 to 124
// frames, every block after the first finds its states on the carried orbits,
// with room for its walk (eight frames at a time, up to two orbit steps a
// frame), so only the first forms orbits in its own time. When no frames
// fall between vectors (a multiple of four), every saturating block after the
// first finds its right states walked, too.
TEST(StereoPaths, SteadyBlocksFindTheirNoiseCarried) {
    if (!stereoPathAvailable(KernelPath::avx2)) GTEST_SKIP() << "no AVX2";
    for (int frames : {4, 7, 16, 31, 32, 33, 48, 64, 100, 124}) {
        std::mt19937_64 rng(5);
        ChannelState left = startState(rng, 0), right = startState(rng, 0);
        StereoNoiseCarry carry;
        const int walked = ((frames & ~3) + 7) & ~7;
        for (int block = 0; block < 40; ++block) {
            const auto in = testSignal<float>(0, frames, 0.75f, rng);
            std::vector<float> outLeft(in.size()), outRight(in.size());
            const float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            processStereoFloatOn(KernelPath::avx2, inputs, outputs, frames, 0.75f, left, right, carry);
            const NoiseChunkAvx2& chunk = carry.chunks[carry.current];
            ASSERT_LE(carry.left + walked, kNoiseChunkFrames) << frames << " frames, block " << block;
            ASSERT_EQ(chunk.states.left[carry.left], left.noise) << frames << " frames, block " << block;
            int found = -1;
            for (int at = carry.rightFrom; at <= carry.rightTo; ++at) {
                if (chunk.orbit[at] == right.noise) found = at;
            }
            ASSERT_GE(found, 0) << frames << " frames, block " << block;
            ASSERT_LE(found + 2 * walked, 2 * kNoiseChunkFrames) << frames << " frames, block " << block;
            // Without frames between blocks, the walk has also run on through the next block's.
            if (frames % 4 == 0) {
                ASSERT_GE(carry.walkedTo, carry.left + frames) << frames << " frames, block " << block;
                ASSERT_EQ(chunk.states.right[carry.left], right.noise) << frames << " frames, block " << block;
            }
        }
    }
}
#endif

TEST(StereoPaths, NonPositiveFrameCountsTouchNothing) {
    for (KernelPath path : kStereoPaths) {
        for (int frames : {0, -5}) {
            ChannelState l, r;
            l.noise = 123;
            r.noise = 456;
            l.history[2] = 0.25;
            float sentinel = 7.0f;
            const float* in[2] = {&sentinel, &sentinel};
            float* out[2] = {&sentinel, &sentinel};
            processStereoFloatOn(path, in, out, frames, 0.9f, l, r);
            EXPECT_EQ(sentinel, 7.0f);
            EXPECT_EQ(l.noise, 123u);
            EXPECT_EQ(r.noise, 456u);
            EXPECT_EQ(l.history[2], 0.25);
        }
    }
}

// Each kernel runs the widest path the CPU has: on x86 AVX2 where it has AVX2
// and FMA (and BMI2, which the stereo noise walk uses), else SSE2; on 64-bit
// ARM NEON for the stereo processors and the literal form for the one-channel
// kernel, which has no ARM path.
TEST(PathSelection, EachKernelRunsTheWidestPathTheCpuHas) {
#if defined(__aarch64__) && defined(__ARM_NEON)
    const KernelPath stereo = KernelPath::neon, channel = KernelPath::literal;
#else
    const KernelPath narrow = cpuHasSse2() ? KernelPath::sse2 : KernelPath::literal;
    const KernelPath stereo = cpuHasAvx2Fma() && cpuHasBmi2() ? KernelPath::avx2 : narrow;
    const KernelPath channel = cpuHasAvx2Fma() ? KernelPath::avx2 : narrow;
#endif
    EXPECT_EQ(selectedStereoPath(), stereo) << kernelPathName(selectedStereoPath()) << " for " << kernelPathName(stereo);
    EXPECT_EQ(selectedChannelPath(), channel)
        << kernelPathName(selectedChannelPath()) << " for " << kernelPathName(channel);
}

TEST(StereoPaths, PublicFormsRunTheSelectedPath) {
    EXPECT_TRUE(stereoPathAvailable(selectedStereoPath()));
    std::mt19937_64 rng(3);
    const auto left = testSignal<float>(0, 777, 0.8f, rng), right = testSignal<float>(0, 777, 0.8f, rng);
    ChannelState l1 = startState(rng, 1), r1 = startState(rng, 1);
    ChannelState l2 = l1, r2 = r1;
    std::vector<float> o1(777), o2(777), o3(777), o4(777);
    const float* in[2] = {left.data(), right.data()};
    float* out1[2] = {o1.data(), o2.data()};
    float* out2[2] = {o3.data(), o4.data()};
    processStereoFloat(in, out1, 777, 0.8f, l1, r1);
    processStereoFloatLiteral(in, out2, 777, 0.8f, l2, r2);
    for (int i = 0; i < 777; ++i) {
        ASSERT_TRUE(sameBits(o3[i], o1[i]));
        ASSERT_TRUE(sameBits(o4[i], o2[i]));
    }
}

}  // namespace
}  // namespace tavelmorine::test
