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

template <typename Sample>
void process(KernelPath path, const Sample* const* in, Sample* const* out, int frames, float asym, ChannelState& l,
             ChannelState& r) {
    if constexpr (sizeof(Sample) == 4) {
        if (path == KernelPath::literal) processStereoFloatLiteral(in, out, frames, asym, l, r);
        else processStereoFloatOn(path, in, out, frames, asym, l, r);
    } else {
        if (path == KernelPath::literal) processStereoDoubleLiteral(in, out, frames, asym, l, r);
        else processStereoDoubleOn(path, in, out, frames, asym, l, r);
    }
}

// Runs one block on a path with the chosen buffer layout; returns {left, right} outputs.
template <typename Sample>
std::array<std::vector<Sample>, 2> runBlock(KernelPath path, Buffers buffers, const std::vector<Sample>& left,
                                            const std::vector<Sample>& right, float asym, ChannelState& l,
                                            ChannelState& r) {
    const int frames = static_cast<int>(left.size());
    std::vector<Sample> a = left, b = right, outA(left.size()), outB(left.size());
    const Sample* in[2] = {a.data(), b.data()};
    switch (buffers) {
        case Buffers::separate: {
            Sample* out[2] = {outA.data(), outB.data()};
            process(path, in, out, frames, asym, l, r);
            return {outA, outB};
        }
        case Buffers::inPlace: {
            Sample* out[2] = {a.data(), b.data()};
            process(path, in, out, frames, asym, l, r);
            return {a, b};
        }
        case Buffers::crossed: {
            Sample* out[2] = {b.data(), a.data()};
            process(path, in, out, frames, asym, l, r);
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
