// The one-channel form with the extended dither against exact rational
// arithmetic (reference/exact_reference.py): mixed material, a first guard
// value on a float midpoint, a sample that rounds to a subnormal float, and a
// sample for which only the extended sum crosses a float midpoint.
#include <cstdint>
#include <vector>

#include "bits.h"
#include "core/channel_extended_dither.h"
#include "core/channel_saturator.h"
#include "core/dither.h"
#include "reference/reference_values.h"

#include "float_modes.h"

namespace tavelmorine::test {
namespace {

constexpr const reference::ChannelRun* kRuns[] = {&reference::kChannelMixed, &reference::kChannelMidpoint,
                                                  &reference::kChannelFlush, &reference::kChannelExtendedSum};

std::vector<float> inputsOf(const reference::ChannelRun& run) {
    std::vector<float> inputs(run.count);
    for (std::size_t i = 0; i < run.count; ++i) inputs[i] = floatFromBits(run.frames[i].input);
    return inputs;
}

ChannelState startOf(const reference::ChannelRun& run) {
    ChannelState state;
    state.noise = run.seed;
    return state;
}

void expectEnd(const reference::ChannelRun& run, const ChannelState& actual, const char* what) {
    EXPECT_EQ(run.end.noise, actual.noise) << what;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(sameBits(doubleFromBits(run.end.history[i]), actual.history[i])) << what;
}

// At this thread's default modes: each run on its own buffer, and interleaved
// with another channel (stride 2, in place), which must stay untouched.
TEST(ChannelExtendedDither, MatchesExactArithmetic) {
    for (const reference::ChannelRun* run : kRuns) {
        const auto frames = static_cast<std::uint32_t>(run->count);
        const double drive = driveFromAsym(floatFromBits(run->asym));
        const std::vector<float> input = inputsOf(*run);
        std::vector<float> output(frames), interleaved(2 * frames, 9.0f);
        for (std::uint32_t i = 0; i < frames; ++i) interleaved[2 * i] = input[i];
        ChannelState separate = startOf(*run), inPlace = startOf(*run);
        processChannelExtendedDither(input.data(), output.data(), frames, 1, drive, separate);
        processChannelExtendedDither(interleaved.data(), interleaved.data(), frames, 2, drive, inPlace);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float expected = floatFromBits(run->frames[i].unflushed);
            ASSERT_TRUE(sameBits(expected, output[i])) << "seed " << run->seed << ", frame " << i;
            ASSERT_TRUE(sameBits(expected, interleaved[2 * i])) << "stride 2, seed " << run->seed << ", frame " << i;
            ASSERT_EQ(interleaved[2 * i + 1], 9.0f) << "the other channel was touched";
        }
        expectEnd(*run, separate, "separate");
        expectEnd(*run, inPlace, "stride 2");
    }
}

// Under flush-to-zero and denormals-are-zero (FZ on ARM), the modes the Audio
// Unit's render call sets: the subnormal rounding becomes zero, its exponent
// reads 0 and the whole dither term comes out.
TEST(ChannelExtendedDither, MatchesExactArithmeticUnderFlushToZero) {
    for (const reference::ChannelRun* run : kRuns) {
        const auto frames = static_cast<std::uint32_t>(run->count);
        const std::vector<float> input = inputsOf(*run);
        std::vector<float> output(frames);
        ChannelState state = startOf(*run);
        const unsigned saved = float_modes::read();
        float_modes::write(saved | float_modes::kFlushToZero);
        processChannelExtendedDither(input.data(), output.data(), frames, 1, driveFromAsym(floatFromBits(run->asym)),
                                     state);
        float_modes::write(saved);
        for (std::uint32_t i = 0; i < frames; ++i) {
            ASSERT_TRUE(sameBits(floatFromBits(run->frames[i].flushed), output[i]))
                << "seed " << run->seed << ", frame " << i;
        }
        expectEnd(*run, state, "flush-to-zero");
    }
}

}  // namespace
}  // namespace tavelmorine::test
