// The plug-in leaves the floating-point control settings as the host set
// them, whatever they are: MXCSR's masks, rounding, flush-to-zero and
// denormals-are-zero, and the x87 control word.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cstdint>

#include "lv2_plugin.h"

namespace tavelmorine::test {
namespace {

// DAZ (bit 6), the exception masks (7-12), rounding (13-14), FTZ (15); the
// sticky exception flags below bit 6 are free to change.
constexpr std::uint32_t kMxcsrControlBits = 0xFFC0u;

struct FpuControl {
    std::uint32_t mxcsr;
    std::uint16_t x87;
    bool operator==(const FpuControl&) const = default;
};

FpuControl readControl() {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return {_mm_getcsr() & kMxcsrControlBits, word};
}

class ControlScope {
public:
    explicit ControlScope(std::uint32_t mxcsr) : saved_(_mm_getcsr()) { _mm_setcsr(mxcsr); }
    ~ControlScope() { _mm_setcsr(saved_); }

private:
    std::uint32_t saved_;
};

class Lv2FpuState : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Lv2FpuState, EveryEntryPointLeavesTheControlSettingsAsFound) {
    ControlScope scope(GetParam());
    const FpuControl before = readControl();
    const auto input = testSignal(3000);
    {
        Lv2Instance instance;
        EXPECT_EQ(readControl(), before) << "instantiate";
        instance.activate();
        EXPECT_EQ(readControl(), before) << "activate";
        instance.process(input, evenBlocks(3000, 300, 0.95f));
        EXPECT_EQ(readControl(), before) << "run";
        instance.deactivate();
        EXPECT_EQ(readControl(), before) << "deactivate";
    }
    EXPECT_EQ(readControl(), before) << "cleanup";
}

// The default, a host that flushes denormals, and one that rounds downward
// with every exception masked but inexact.
INSTANTIATE_TEST_SUITE_P(HostSettings, Lv2FpuState, ::testing::Values(0x1F80u, 0x9FC0u, 0x3D80u));

}  // namespace
}  // namespace tavelmorine::test
