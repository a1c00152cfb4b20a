/*
 * Checks the stereo block processors three ways: against stored bit patterns, against each other,
 * and against properties the output must have. A test seeds two channel states, passes them with
 * buffers to a processor that updates them in place, then looks at both the outputs and the states
 * left behind. The exact tests gather the interchangeable implementations into one list and run
 * them over the same consecutive blocks, so state has to carry correctly from block to block. The
 * remaining tests go through the public entry points only, mostly with generated input, and
 * compare two runs or check ranges instead of stored results.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "core/stereo_block.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_paths.h"
#include "reference/reference_values.h"

namespace tavelmorine::test {
namespace {

struct Stereo {
    ChannelState left, right;
};

// The defaults are negated small draws modulo 2^32: 0xFFFFFFD7 is 2^32 - 41 and 0xFFFFB7DD is 2^32
// - 18467. The history keeps whatever ChannelState starts with.
Stereo seeded(std::uint32_t left = 0xFFFFFFD7u, std::uint32_t right = 0xFFFFB7DDu) {
    Stereo s;
    s.left.noise = left;
    s.right.noise = right;
    return s;
}

// History goes through sameBits instead of ==, because == would take 0.0 and -0.0 as equal.
bool sameState(const ChannelState& a, const ChannelState& b) {
    if (a.noise != b.noise) return false;
    for (int i = 0; i < 4; ++i) {
        if (!sameBits(a.history[i], b.history[i])) return false;
    }
    return true;
}

::testing::AssertionResult sameEnd(const reference::ChannelEnd& expected, const ChannelState& actual) {
    // sameBits gives an assertion result here, so a failure keeps its own text and only gains the
    // index. The first differing slot ends the check, and the noise is compared only once the
    // whole history agrees.
    for (int i = 0; i < 4; ++i) {
        auto same = sameBits(doubleFromBits(expected.history[i]), actual.history[i]);
        if (!same) return same << " in history[" << i << "]";
    }
    if (expected.noise != actual.noise) {
        return ::testing::AssertionFailure() << std::hex << "noise 0x" << expected.noise << ", got 0x" << actual.noise;
    }
    return ::testing::AssertionSuccess();
}

// A sine of amplitude 0.7 with a period of about 126 frames, plus noise within 0.2, so samples
// stay within about 0.9. The standard fixes the output of mt19937 but not that of
// uniform_real_distribution, so the samples may differ between standard libraries. Use it only
// where two runs share the input or a property is checked, not against stored outputs.
std::vector<float> music(std::size_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i) v[i] = 0.7f * std::sin(0.05f * static_cast<float>(i)) + noise(rng);
    return v;
}

TEST(StereoBlock, NonPositiveFrameCountsTouchNothing) {
    float sentinel[2] = {0.25f, 0.25f};
    double sentinelDouble[2] = {0.25, 0.25};
    const float* in[2] = {sentinel, sentinel};
    float* out[2] = {sentinel, sentinel};
    const double* inD[2] = {sentinelDouble, sentinelDouble};
    double* outD[2] = {sentinelDouble, sentinelDouble};
    // INT32_MIN has no positive counterpart in 32 bits, and any negative count turned unsigned
    // becomes huge, so the count must be tested while it is still signed.
    for (std::int32_t frames : {0, -5, INT32_MIN}) {
        Stereo s = seeded();
        // A nonzero value in the middle of the history makes both a reset and a shift by one frame
        // visible. With an all-zero history neither would show.
        s.left.history[2] = 0.5;
        const Stereo before = s;
        processStereoFloat(in, out, frames, 1.0f, s.left, s.right);
        processStereoDouble(inD, outD, frames, 1.0f, s.left, s.right);
        EXPECT_TRUE(sameState(before.left, s.left));
        EXPECT_TRUE(sameState(before.right, s.right));
        EXPECT_EQ(sentinel[0], 0.25f);
        EXPECT_EQ(sentinelDouble[1], 0.25);
    }
}

// One frame: the left generator steps once, the right once or, within 2^30 of
// the advanced left state, twice. States from an independent generator.
TEST(StereoBlock, OneFrameAdvancesLeftOnceAndRightOnceOrTwice) {
    float l = 0.3f, r = -0.3f, ol = 0, orr = 0;
    const float* in[2] = {&l, &r};
    float* out[2] = {&ol, &orr};
    for (const reference::OneFrameNoise& k : reference::kOneFrameNoise) {
        Stereo s = seeded(k.leftSeed, k.rightSeed);
        // The outputs are not looked at; only the generators matter here. The left one has to move
        // first, since the right one's second step depends on the left state after its advance.
        processStereoFloat(in, out, 1, 0.75f, s.left, s.right);
        EXPECT_EQ(s.left.noise, k.leftAfter) << std::hex << k.rightSeed;
        EXPECT_EQ(s.right.noise, k.rightAfter) << std::hex << k.rightSeed;
    }
}

// How the buffers of a block are laid out.
enum class Layout { separate, inPlace, crossed };

const char* nameOf(Layout layout) {
    switch (layout) {
        case Layout::separate:
            return "separate";
        case Layout::inPlace:
            return "in place";
        case Layout::crossed:
            return "crossed";
    }
    // Reached only for a value outside the enumerators; it also gives the function a return on
    // every path.
    return "?";
}

// Runs a block through process with the outputs laid out as asked: in place,
// each output is its own channel's input; crossed, the other channel's.
// Returns {left, right} outputs.
template <typename Sample, typename Process>
std::array<std::vector<Sample>, 2> runLaidOut(Layout layout, std::vector<Sample> left, std::vector<Sample> right,
                                              Process process) {
    // The inputs arrive by value because the in-place and crossed layouts overwrite them. The
    // caller builds its double inputs from the same vectors after the float run, so writing
    // through to its own copies would spoil them.
    std::vector<Sample> outLeft(left.size()), outRight(right.size());
    const Sample* in[2] = {left.data(), right.data()};
    switch (layout) {
        case Layout::separate: {
            Sample* out[2] = {outLeft.data(), outRight.data()};
            process(in, out, static_cast<std::int32_t>(left.size()));
            return {outLeft, outRight};
        }
        case Layout::inPlace: {
            Sample* out[2] = {left.data(), right.data()};
            process(in, out, static_cast<std::int32_t>(left.size()));
            return {left, right};
        }
        case Layout::crossed: {
            // The left output lands in the right input array. A processor that stored left[i]
            // before loading right[i] would feed the left result into the right channel.
            Sample* out[2] = {right.data(), left.data()};
            process(in, out, static_cast<std::int32_t>(left.size()));
            // Swapped back, because the array named right now holds the left output.
            return {right, left};
        }
    }
    return {};
}

// Consecutive blocks from fixed seeds, against exact rational arithmetic with
// one rounding per operation (reference/exact_reference.py): every output of
// both forms and both states after each block. The first frame is silence on
// seeds whose guard values sit on float midpoints, so the dither shows which
// generator state each channel uses: the advanced left one, and the right one
// after its decorrelation step.
template <typename FloatForm, typename DoubleForm>
void expectExactBlocks(Layout layout, FloatForm processFloat, DoubleForm processDouble, const char* what) {
    // Both states live across the whole list of blocks, so each block starts from where the
    // previous one ended, and an error in the state also shows in later blocks.
    Stereo viaFloat = seeded(reference::kStereoSeeds[0], reference::kStereoSeeds[1]);
    Stereo viaDouble = viaFloat;
    for (const reference::StereoBlock& block : reference::kStereoBlocks) {
        const float asym = floatFromBits(block.asym);
        std::vector<float> left, right;
        for (std::size_t i = 0; i < block.count; ++i) {
            left.push_back(floatFromBits(block.frames[i].inLeft));
            right.push_back(floatFromBits(block.frames[i].inRight));
        }
        const auto floats = runLaidOut<float>(layout, left, right, [&](auto in, auto out, std::int32_t frames) {
            processFloat(in, out, frames, asym, viaFloat.left, viaFloat.right);
        });
        // Widening float to double is exact, so both forms see the same input values, and their
        // outputs can share one table of frames.
        const auto doubles =
            runLaidOut<double>(layout, {left.begin(), left.end()}, {right.begin(), right.end()},
                               [&](auto in, auto out, std::int32_t frames) {
                                   processDouble(in, out, frames, asym, viaDouble.left, viaDouble.right);
                               });
        for (std::size_t i = 0; i < block.count; ++i) {
            const reference::StereoFrame& f = block.frames[i];
            // ASSERT leaves this function at the first wrong sample, which avoids thousands of
            // follow-on failures. The caller's loop still goes on to the next form.
            ASSERT_TRUE(sameBits(floatFromBits(f.outLeft), floats[0][i]))
                << what << ", asym " << asym << ", frame " << i;
            ASSERT_TRUE(sameBits(floatFromBits(f.outRight), floats[1][i]))
                << what << ", asym " << asym << ", frame " << i;
            ASSERT_TRUE(sameBits(doubleFromBits(f.doubleLeft), doubles[0][i]))
                << what << ", asym " << asym << ", frame " << i;
            ASSERT_TRUE(sameBits(doubleFromBits(f.doubleRight), doubles[1][i]))
                << what << ", asym " << asym << ", frame " << i;
        }
        // One expected end serves both forms: the output type must have no influence on the
        // history or the generators.
        for (const Stereo* s : {&viaFloat, &viaDouble}) {
            EXPECT_TRUE(sameEnd(block.left, s->left)) << what << ", left after the block at asym " << asym;
            EXPECT_TRUE(sameEnd(block.right, s->right)) << what << ", right after the block at asym " << asym;
        }
    }
}

// The public entry points, the literal form and every path this CPU runs.
struct StereoForms {
    std::string name;
    std::function<void(const float* const*, float* const*, std::int32_t, float, ChannelState&, ChannelState&)>
        floatForm;
    std::function<void(const double* const*, double* const*, std::int32_t, float, ChannelState&, ChannelState&)>
        doubleForm;
};

// With noise carried, each form keeps one carry for all its blocks, as the
// effect does.
std::vector<StereoForms> everyForm() {
    using FloatBlock = void (*)(const float* const*, float* const*, std::int32_t, float, ChannelState&, ChannelState&);
    using DoubleBlock = void (*)(const double* const*, double* const*, std::int32_t, float, ChannelState&, ChannelState&);
    // The casts choose the overload without a carry; the bare name is ambiguous because another
    // overload takes a StereoNoiseCarry.
    std::vector<StereoForms> forms{
        {"selected path", static_cast<FloatBlock>(&processStereoFloat), static_cast<DoubleBlock>(&processStereoDouble)},
        {"literal form", &processStereoFloatLiteral<>, &processStereoDoubleLiteral<>}};
    // std::function copies its callable, and the braced push_back copies the whole entry. A shared
    // pointer keeps all those copies on one carry, where a carry held by value would be
    // duplicated. Float and double need one each, since they advance separate channel states.
    const auto floatCarry = std::make_shared<StereoNoiseCarry>(), doubleCarry = std::make_shared<StereoNoiseCarry>();
    forms.push_back({"selected path, noise carried",
                     [floatCarry](const float* const* in, float* const* out, std::int32_t frames, float asym,
                                  ChannelState& l, ChannelState& r) {
                         processStereoFloat(in, out, frames, asym, l, r, *floatCarry);
                     },
                     [doubleCarry](const double* const* in, double* const* out, std::int32_t frames, float asym,
                                   ChannelState& l, ChannelState& r) {
                         processStereoDouble(in, out, frames, asym, l, r, *doubleCarry);
                     }});
    for (KernelPath path : kStereoPaths) {
        // Paths this CPU cannot run are left out silently, so a pass says nothing about them.
        if (!stereoPathAvailable(path)) continue;
        // path is captured by value because the lambdas outlive the loop variable.
        forms.push_back(
            {std::string(kernelPathName(path)) + " path",
             [path](const float* const* in, float* const* out, std::int32_t frames, float asym, ChannelState& l,
                    ChannelState& r) { processStereoFloatOn(path, in, out, frames, asym, l, r); },
             [path](const double* const* in, double* const* out, std::int32_t frames, float asym, ChannelState& l,
                    ChannelState& r) { processStereoDoubleOn(path, in, out, frames, asym, l, r); }});
        const auto pathFloatCarry = std::make_shared<StereoNoiseCarry>();
        const auto pathDoubleCarry = std::make_shared<StereoNoiseCarry>();
        forms.push_back({std::string(kernelPathName(path)) + " path, noise carried",
                         [path, pathFloatCarry](const float* const* in, float* const* out, std::int32_t frames,
                                                float asym, ChannelState& l, ChannelState& r) {
                             processStereoFloatOn(path, in, out, frames, asym, l, r, *pathFloatCarry);
                         },
                         [path, pathDoubleCarry](const double* const* in, double* const* out, std::int32_t frames,
                                                 float asym, ChannelState& l, ChannelState& r) {
                             processStereoDoubleOn(path, in, out, frames, asym, l, r, *pathDoubleCarry);
                         }});
    }
    return forms;
}

TEST(StereoBlock, BlocksMatchExactArithmetic) {
    for (const StereoForms& form : everyForm()) {
        expectExactBlocks(Layout::separate, form.floatForm, form.doubleForm, form.name.c_str());
    }
}

// Both inputs of a frame are read before either output is written, so hosts
// may hand an input array back as an output, even the other channel's.
TEST(StereoBlock, InPlaceAndCrossedBuffersMatchExactArithmetic) {
    for (Layout layout : {Layout::inPlace, Layout::crossed}) {
        // The list is rebuilt for each layout, so every run from the initial seeds also begins
        // with new carries, not ones left over from the previous layout.
        for (const StereoForms& form : everyForm()) {
            const std::string what = form.name + ", " + nameOf(layout);
            expectExactBlocks(layout, form.floatForm, form.doubleForm, what.c_str());
        }
    }
}

// States must agree exactly, outputs only within 1e-6 * (1 + |value|). Near 1 that allows 2e-6,
// while neighbouring floats just above 1 are about 1.2e-7 apart, so rounding and dither fit with
// room to spare.
TEST(StereoBlock, FloatAndDoubleFormsLeaveIdenticalStates) {
    for (float asym : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const std::vector<float> left = music(1000, 5), right = music(1000, 6);
        std::vector<float> fl(1000), fr(1000);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {fl.data(), fr.data()};
        Stereo viaFloat = seeded(), viaDouble = seeded();
        processStereoFloat(in, out, 1000, asym, viaFloat.left, viaFloat.right);
        std::vector<double> dl(left.begin(), left.end()), dr(right.begin(), right.end()), ol(1000), orr(1000);
        const double* dIn[2] = {dl.data(), dr.data()};
        double* dOut[2] = {ol.data(), orr.data()};
        processStereoDouble(dIn, dOut, 1000, asym, viaDouble.left, viaDouble.right);
        EXPECT_TRUE(sameState(viaFloat.left, viaDouble.left)) << asym;
        EXPECT_TRUE(sameState(viaFloat.right, viaDouble.right)) << asym;
        // The float output is the double result dithered, so they stay close.
        for (int i = 0; i < 1000; ++i) ASSERT_NEAR(fl[i], ol[i], 1e-6 * (1 + std::fabs(ol[i])));
    }
}

TEST(StereoBlock, SilenceAtCentreComesOutSmallAndPositive) {
    std::vector<float> silence(4096, 0.0f), outLeft(4096), outRight(4096);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo s = seeded();
    processStereoFloat(in, out, 4096, 0.5f, s.left, s.right);
    std::vector<double> dSilence(4096, 0.0), dLeft(4096), dRight(4096);
    const double* dIn[2] = {dSilence.data(), dSilence.data()};
    double* dOut[2] = {dLeft.data(), dRight.data()};
    Stereo d = seeded();
    processStereoDouble(dIn, dOut, 4096, 0.5f, d.left, d.right);
    // The guard value is noise * 1.18e-17. A nonzero 32-bit state lies between 1 and 4294967295,
    // which gives 1.18e-17 up to about 5.07e-8. The 0.1 percent on either side leaves room for
    // rounding to float.
    const double lowest = 1.18e-17 * 0.999, highest = 4294967295.0 * 1.18e-17 * 1.001;
    for (int i = 0; i < 4096; ++i) {
        for (double v : {double{outLeft[i]}, double{outRight[i]}, dLeft[i], dRight[i]}) {
            ASSERT_GT(v, lowest) << i;
            ASSERT_LT(v, highest) << i;
        }
    }
    // The outputs are nonzero, yet the history must still be zero: the guard noise may not be
    // stored in it. EXPECT_EQ also accepts -0.0.
    for (double h : s.left.history) EXPECT_EQ(h, 0.0);
}

TEST(StereoBlock, NanStaysInItsChannelForFiveFrames) {
    std::vector<float> left = music(64, 7), right = music(64, 8);
    left[10] = std::nanf("");
    std::vector<float> outLeft(64), outRight(64);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    Stereo s = seeded();
    processStereoFloat(in, out, 64, 0.75f, s.left, s.right);
    for (int i = 0; i < 64; ++i) {
        // A result depends on its own sample and the four in the history. A NaN at frame 10
        // therefore reaches frames 10 to 14 and has left the history by frame 15. The comparison
        // works both ways, so a NaN that ends early fails as well.
        EXPECT_EQ(std::isnan(outLeft[i]), i >= 10 && i < 15) << i;
        EXPECT_FALSE(std::isnan(outRight[i])) << i;
    }
}

TEST(StereoBlock, BlockBoundariesDoNotChangeTheOutput) {
    const std::vector<float> left = music(512, 9), right = music(512, 10);
    std::vector<float> whole(1024), pieces(1024);
    Stereo a = seeded(), b = seeded();
    const float* in[2] = {left.data(), right.data()};
    // Left fills the first 512 floats and right the last 512, so a single memcmp covers both
    // channels.
    float* out[2] = {whole.data(), whole.data() + 512};
    processStereoFloat(in, out, 512, 0.3f, a.left, a.right);
    int done = 0;
    // The sizes add up to 512. The 7 makes the last piece start off any multiple of 2, 4 or 8
    // frames, so groups of frames fall differently than in the whole run, and the 0 checks that an
    // empty call between two others changes nothing.
    for (int size : {7, 0, 505}) {
        const float* inPiece[2] = {left.data() + done, right.data() + done};
        float* outPiece[2] = {pieces.data() + done, pieces.data() + 512 + done};
        processStereoFloat(inPiece, outPiece, size, 0.3f, b.left, b.right);
        done += size;
    }
    EXPECT_EQ(0, std::memcmp(whole.data(), pieces.data(), whole.size() * sizeof(float)));
    EXPECT_TRUE(sameState(a.left, b.left));
    EXPECT_TRUE(sameState(a.right, b.right));
}

}  // namespace
}  // namespace tavelmorine::test
