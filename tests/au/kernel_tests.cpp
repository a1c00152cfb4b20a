// The kernel on its own, for what no host format reaches: interleaved
// channels, in-place calls on the same state, and the caller's floating-point
// modes; and the channel reference against exact arithmetic.
#include <cstring>
#include <memory>

#include "bits.h"
#include "denormal_modes.h"
#include "reference.h"
#include "reference/reference_values.h"
#include "tavelmorine.h"
#include "test_hooks.h"

using tavelmorine::test::floatFromBits;
using tavelmorine::test::sameBits;
namespace exact = tavelmorine::reference;

namespace {

struct Kernels {
    Tavelmorine effect{nullptr};
    std::unique_ptr<AUKernelBase> first{effect.NewKernel()};
    std::unique_ptr<AUKernelBase> second{effect.NewKernel()};
    // Both kernels from the same seed, 2^32 - draw.
    explicit Kernels(float asym, int draw = 4242) {
        effect.SetParameter(0, asym);
        hooks::scriptRand({draw, draw});
        first->Reset();
        second->Reset();
    }
};

std::vector<float> inputsOf(const exact::ChannelRun& run) {
    std::vector<float> inputs(run.count);
    for (std::size_t i = 0; i < run.count; ++i) inputs[i] = floatFromBits(run.frames[i].input);
    return inputs;
}

}  // namespace

TEST(TavelmorineKernel, InterleavedStrideTwoEqualsASeparateBuffer) {
    Kernels kernels(0.95f);
    const std::vector<float> channel = reference::signal(700, 0.4);
    std::vector<float> interleaved(2 * channel.size(), -7.0f);
    for (std::size_t i = 0; i < channel.size(); ++i) interleaved[2 * i + 1] = channel[i];
    std::vector<float> separate(channel.size());
    bool silence = false;
    kernels.first->Process(interleaved.data() + 1, interleaved.data() + 1, 700, 2, silence);
    kernels.second->Process(channel.data(), separate.data(), 700, 1, silence);
    for (std::size_t i = 0; i < channel.size(); ++i) {
        ASSERT_TRUE(sameBits(separate[i], interleaved[2 * i + 1])) << i;
        ASSERT_EQ(interleaved[2 * i], -7.0f) << "the other channel was touched";
    }
}

TEST(TavelmorineKernel, InPlaceEqualsOutOfPlace) {
    Kernels kernels(0.05f);
    std::vector<float> samples = reference::signal(300, 2.0);
    std::vector<float> separate(samples.size());
    bool silence = true;
    kernels.first->Process(samples.data(), separate.data(), 300, 1, silence);
    kernels.second->Process(samples.data(), samples.data(), 300, 1, silence);
    EXPECT_TRUE(silence) << "the kernel leaves silence alone";
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_TRUE(sameBits(separate[i], samples[i])) << i;
}

TEST(TavelmorineKernel, ZeroFramesLeaveTheStateAsItWas) {
    Kernels kernels(0.8f);
    const std::vector<float> samples = reference::signal(64, 0.0);
    std::vector<float> a(64), b(64);
    bool silence = false;
    kernels.first->Process(nullptr, nullptr, 0, 1, silence);
    kernels.first->Process(samples.data(), a.data(), 64, 1, silence);
    kernels.second->Process(samples.data(), b.data(), 64, 1, silence);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(sameBits(b[i], a[i])) << i;
}

TEST(TavelmorineKernel, ResetClearsHistoryAndReseeds) {
    Kernels kernels(1.0f);
    const std::vector<float> samples = reference::signal(128, 0.0);
    std::vector<float> out(128);
    bool silence = false;
    kernels.first->Process(samples.data(), out.data(), 128, 1, silence);
    hooks::scriptRand({0, 17});
    kernels.first->Reset();
    kernels.first->Process(samples.data(), out.data(), 128, 1, silence);
    // Called directly, the kernel runs at this thread's default modes.
    auto state = reference::seeded(0u - 17u);
    const std::vector<float> expected = reference::process(state, samples.data(), 128, 1.0f, reference::Modes::ieee);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(sameBits(expected[i], out[i])) << i;
}

// The run's fifth sample rounds to a subnormal float. With flush-to-zero on
// (the render call's modes) it reads as zero and the whole dither term comes
// out; with the default modes the subnormal survives.
TEST(TavelmorineKernel, FloatRoundingsFollowTheCallersModes) {
    const exact::ChannelRun& run = exact::kChannelFlush;
    const std::vector<float> inputs = inputsOf(run);
    Kernels kernels(floatFromBits(run.asym), static_cast<int>(0u - run.seed));
    std::vector<float> flushed(run.count), unflushed(run.count);
    bool silence = false;
    {
        const DenormalModes modes;
        kernels.first->Process(inputs.data(), flushed.data(), static_cast<UInt32>(run.count), 1, silence);
    }
    kernels.second->Process(inputs.data(), unflushed.data(), static_cast<UInt32>(run.count), 1, silence);
    for (std::size_t i = 0; i < run.count; ++i) {
        ASSERT_TRUE(sameBits(floatFromBits(run.frames[i].flushed), flushed[i])) << i;
        ASSERT_TRUE(sameBits(floatFromBits(run.frames[i].unflushed), unflushed[i])) << i;
    }
}

// The reference the render tests trust, held against values from exact
// rational arithmetic (tests/core/reference/exact_reference.py): mixed
// material, a first guard value on a float midpoint, the subnormal case, and
// a sample for which only the extended dither sum crosses a float midpoint.
TEST(ChannelReference, MatchesExactArithmetic) {
    for (const exact::ChannelRun* run :
         {&exact::kChannelMixed, &exact::kChannelMidpoint, &exact::kChannelFlush, &exact::kChannelExtendedSum}) {
        const std::vector<float> inputs = inputsOf(*run);
        for (const reference::Modes modes : {reference::Modes::flushToZero, reference::Modes::ieee}) {
            auto state = reference::seeded(run->seed);
            const std::vector<float> output = reference::process(
                state, inputs.data(), static_cast<std::uint32_t>(run->count), floatFromBits(run->asym), modes);
            for (std::size_t i = 0; i < run->count; ++i) {
                const std::uint32_t expected =
                    modes == reference::Modes::flushToZero ? run->frames[i].flushed : run->frames[i].unflushed;
                ASSERT_TRUE(sameBits(floatFromBits(expected), output[i])) << "seed " << run->seed << " frame " << i;
            }
            EXPECT_EQ(state.noise, run->end.noise);
            for (int h = 0; h < 4; ++h) {
                EXPECT_TRUE(sameBits(tavelmorine::test::doubleFromBits(run->end.history[h]), state.history[h])) << h;
            }
        }
    }
}
