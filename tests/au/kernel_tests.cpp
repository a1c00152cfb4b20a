// The kernel on its own, for what no host format reaches: interleaved
// channels and in-place calls on the same state.
#include <cstring>
#include <memory>

#include "tavelmorine.h"
#include "bits.h"
#include "reference.h"
#include "test_hooks.h"

using tavelmorine::test::sameBits;

namespace {

struct Kernels {
    Tavelmorine effect{nullptr};
    std::unique_ptr<AUKernelBase> first{effect.NewKernel()};
    std::unique_ptr<AUKernelBase> second{effect.NewKernel()};
    // Both kernels from the same seed.
    Kernels(float asym) {
        effect.SetParameter(0, asym);
        hooks::scriptRand({4242, 4242});
        first->Reset();
        second->Reset();
    }
};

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
    auto state = reference::seeded(0u - 17u);
    std::vector<float> expected(128);
    tavelmorine::processChannelExtendedDither(samples.data(), expected.data(), 128, 1, tavelmorine::driveFromAsym(1.0f), state);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(sameBits(expected[i], out[i])) << i;
}
