// The built LV2 library through its descriptor, as a host drives it: the
// same bits as the signal core, whatever the host's block lengths, buffers
// and control values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "effect_info.h"
#include "lv2_plugin.h"

namespace tavelmorine::test {
namespace {

// The tests seed the C library's rand, create an instance, run a test signal through it and
// compare the result with renderCore fed the same seeds and blocks; firstDifference answers -1
// when both channels agree bit for bit. An instance takes its two noise seeds from rand when it is
// created, so srand has to come directly before the construction. seedsAfterSrand reseeds and
// draws from the same rand, so it may run before that srand or after the construction, not in
// between. At 5000 frames testSignal also carries a NaN and an infinity, which it leaves out of
// signals of 1500 frames or fewer.
constexpr std::size_t kFrames = 5000;

// The blocks through an instance made right after srand(seed) and activated.
Stereo processedAfterSrand(unsigned seed, const Stereo& input, std::span<const Block> blocks) {
    // Reseeding here makes the result independent of earlier draws from rand, so callers may
    // compute their expected seeds before or after this call, even within one expression.
    std::srand(seed);
    Lv2Instance instance;
    instance.activate();
    return instance.process(input, blocks);
}

TEST(Lv2Descriptor, TheOnePluginIsNumberZeroWithTheProductUri) {
    const LV2_Descriptor* descriptor = plugin().descriptor(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, info::lv2::kUri);
    // A host counts indices up until it gets null, so every index but 0 has to answer null.
    // 0xFFFFFFFF is -1 when taken as signed and would slip through a signed "greater than 0" test.
    for (std::uint32_t index : {1u, 2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) EXPECT_EQ(plugin().descriptor(index), nullptr);
    for (const char* uri : {"http://lv2plug.in/ns/ext/state#interface", "", "urn:quennibolt:tavelmorine"}) {
        EXPECT_EQ(descriptor->extension_data(uri), nullptr) << uri;
    }
}

// Rows of the grid: block lengths a host may use, control values in and out
// of the advertised range (finite values reach the core unclamped).
class Lv2Grid : public ::testing::TestWithParam<GridCase> {};

// The expected side gets its seeds and blocks explicitly, while the plug-in has to find the same
// seeds through rand and the same control value through its port.
TEST_P(Lv2Grid, RunEqualsTheCoreFromTheSeedsDrawnAtInstantiation) {
    const auto input = testSignal(kFrames);
    const auto blocks = evenBlocks(kFrames, GetParam());
    const Seeds seeds = seedsAfterSrand(4242);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, blocks), processedAfterSrand(4242, input, blocks)), -1);
}

// Most lengths do not divide 5000, so the last block is short: length 7 gives 714 full blocks and
// one of 2 frames, 333 gives 15 and one of 5, 4096 leaves 904. Length 5000 is a single call.
INSTANTIATE_TEST_SUITE_P(BlockLengthsAndControls, Lv2Grid,
                         ::testing::Values(GridCase{1, 0.8f}, GridCase{7, 0.0f}, GridCase{64, 0.25f},
                                           GridCase{512, 0.5f}, GridCase{4096, 1.0f}, GridCase{5000, 0.65f},
                                           GridCase{333, 1.5f}, GridCase{100, -0.5f}));

// Both sides go through the plug-in here, each with a fresh instance from the same seed, so a
// difference can come only from where the blocks are cut.
TEST(Lv2Partition, AnySplitOfABlockGivesTheBitsOfOneCall) {
    const auto input = testSignal(kFrames);
    const auto whole = evenBlocks(kFrames, kFrames, 0.9f);
    const Stereo expected = processedAfterSrand(7, input, whole);

    // The fixed generator seed yields the same splits on each run, so the attempt number in a
    // failure message is enough to reproduce it.
    std::mt19937 random(12345);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<Block> pieces;
        std::uint32_t left = kFrames;
        // Lengths run from 0 to 699 and are capped at what is left, so the pieces add up to
        // exactly 5000. A zero leaves the remainder as it was and merely adds an empty call.
        while (left > 0) {
            // Zero-length calls too, which hosts make to update outputs.
            const std::uint32_t length = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(random() % 700));
            pieces.push_back({length, 0.9f});
            left -= length;
        }
        EXPECT_EQ(firstDifference(expected, processedAfterSrand(7, input, pieces)), -1) << "attempt " << attempt;
    }
}

TEST(Lv2Control, ReadOnceAtTheStartOfEachCall) {
    const auto input = testSignal(kFrames);
    std::vector<Block> blocks;
    // Ten blocks of 500 cover the 5000 frames, and blocks 8 and 9 wrap round to 0.8 and 0.1.
    // Neighbouring blocks have different values, so a value picked up one call late would show in
    // the output.
    const float values[] = {0.8f, 0.1f, 1.0f, 0.5f, 0.0f, 1.5f, 0.3f, 0.65f};
    for (std::size_t i = 0; i < 10; ++i) blocks.push_back({500, values[i % 8]});
    const Seeds seeds = seedsAfterSrand(99);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, blocks), processedAfterSrand(99, input, blocks)), -1);
}

TEST(Lv2Control, AValueThatIsNoNumberKeepsThePreviousBlocksSetting) {
    const auto input = testSignal(kFrames);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN first (the default holds), then after a real value; infinities too.
    const std::vector<Block> blocks = {{600, nan}, {600, 0.9f}, {600, nan}, {600, -infinity},
                                       {600, 0.2f}, {600, infinity}, {1400, nan}};
    // The substitution is written out by hand instead of being left to renderCore, which would do
    // the same, so the expectation does not rest on that helper. The NaN and the negative infinity
    // after 0.9 both become 0.9; the leading NaN becomes 0.5.
    const std::vector<Block> meant = {{600, 0.5f}, {600, 0.9f}, {600, 0.9f}, {600, 0.9f},
                                      {600, 0.2f}, {600, 0.2f}, {1400, 0.2f}};
    const Seeds seeds = seedsAfterSrand(5);
    const Stereo output = processedAfterSrand(5, input, blocks);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, meant), output), -1);
    // Only the input's own NaN (left, frame 1234) and infinity (right, frame
    // 1400) may come out as NaN, each with the four frames after it.
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The comparison above treats all NaNs as equal and would pass if both sides produced too
        // many, so their spread is bounded separately: frames 1234 to 1238 on the left, 1400 to
        // 1404 on the right.
        if (i < 1234 || i > 1238) {
            EXPECT_FALSE(std::isnan(output.left[i])) << i;
        }
        if (i < 1400 || i > 1404) {
            EXPECT_FALSE(std::isnan(output.right[i])) << i;
        }
    }
}

TEST(Lv2Buffers, InPlaceEqualsSeparateBuffers) {
    const auto input = testSignal(kFrames);
    const Seeds seeds = seedsAfterSrand(11);
    const auto blocks = evenBlocks(kFrames, 256, 0.85f);
    // seedsAfterSrand has already drawn two values, so without this second srand the instance
    // would get the third and fourth.
    std::srand(11);
    Lv2Instance instance;
    instance.activate();
    float asym = 0.85f;
    // The plug-in overwrites this copy while it reads it; the untouched input stays available for
    // the expected render.
    Stereo buffers = input;
    instance.connect(kAsym, &asym);
    // The ports move to the next stretch before each run. 5000 is 19 blocks of 256 and a last one
    // of 136, which the minimum in the run call provides.
    for (std::size_t start = 0; start < kFrames; start += 256) {
        instance.connect(kInputLeft, buffers.left.data() + start);
        instance.connect(kOutputLeft, buffers.left.data() + start);
        instance.connect(kInputRight, buffers.right.data() + start);
        instance.connect(kOutputRight, buffers.right.data() + start);
        instance.run(static_cast<std::uint32_t>(std::min<std::size_t>(256, kFrames - start)));
    }
    EXPECT_EQ(firstDifference(renderCore(input, seeds, blocks), buffers), -1);
}

TEST(Lv2Buffers, BothOutputsOnTheLeftInputReadBothInputsFirst) {
    // A host may hand one buffer to several ports: with the left input also
    // the right output, each frame still sees its own inputs.
    const auto input = testSignal(kFrames);
    const Seeds seeds = seedsAfterSrand(12);
    const auto blocks = evenBlocks(kFrames, kFrames, 0.7f);
    const Stereo expected = renderCore(input, seeds, blocks);
    std::srand(12);
    Lv2Instance instance;
    float asym = 0.7f;
    std::vector<float> shared = input.left;
    std::vector<float> right = input.right;
    std::vector<float> leftOut(kFrames);
    instance.connect(kAsym, &asym);
    instance.connect(kInputLeft, shared.data());
    instance.connect(kInputRight, right.data());
    instance.connect(kOutputLeft, leftOut.data());
    // Writing the whole right channel before reading the left input would feed processed samples
    // into the left channel. The single call over all frames keeps that overlap in play for the
    // entire signal.
    instance.connect(kOutputRight, shared.data());
    instance.run(kFrames);
    Stereo actual(kFrames);
    actual.left = leftOut;
    actual.right = shared;
    EXPECT_EQ(firstDifference(expected, actual), -1);
}

// There is no srand between the two passes, so activate has to return to the seeds drawn at
// instantiation; drawing again would give other noise and a different second pass.
TEST(Lv2Lifecycle, ActivateStartsOverAsANewInstanceDoes) {
    const auto input = testSignal(kFrames);
    const auto blocks = evenBlocks(kFrames, 480, 0.75f);
    std::srand(3);
    Lv2Instance instance;
    instance.activate();
    const Stereo first = instance.process(input, blocks);
    instance.deactivate();
    instance.activate();
    const Stereo second = instance.process(input, blocks);
    EXPECT_EQ(firstDifference(first, second), -1);
    // Two passes that are wrong in the same way would satisfy the check above, so the second is
    // also held to the core. Reseeding rand here no longer affects the instance, which drew its
    // seeds when it was created.
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(3), blocks), second), -1);
}

TEST(Lv2Lifecycle, RunBeforeTheFirstActivateStartsFromTheSeeds) {
    const auto input = testSignal(kFrames);
    const auto blocks = evenBlocks(kFrames, 1000, 0.3f);
    std::srand(8);
    Lv2Instance instance;
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(8), blocks), instance.process(input, blocks)), -1);
}

TEST(Lv2Isolation, InterleavedInstancesEachFollowTheirOwnSeeds) {
    const auto input = testSignal(kFrames);
    const auto blocksA = evenBlocks(kFrames, 250, 0.9f);
    const auto blocksB = evenBlocks(kFrames, 250, 0.1f);
    // The second instance draws after the first: the next two values.
    std::srand(21);
    ChannelState skip;
    // These two draws stand for the first instance's seeds and are thrown away; only the advance
    // of rand matters. The two that follow are the second instance's left and right.
    seedNoise(skip);
    seedNoise(skip);
    Seeds seedsB{};
    ChannelState drawn;
    seedNoise(drawn);
    seedsB.left = drawn.noise;
    seedNoise(drawn);
    seedsB.right = drawn.noise;

    // Rand goes back to the start so that the real instances repeat the sequence worked out above.
    // a has to be constructed before b, or the seeds change places.
    std::srand(21);
    Lv2Instance a;
    Lv2Instance b;
    a.activate();
    b.activate();
    Stereo outA(kFrames);
    Stereo outB(kFrames);
    float asymA = 0.9f;
    float asymB = 0.1f;
    a.connect(kAsym, &asymA);
    b.connect(kAsym, &asymB);
    // 250 divides 5000 evenly, so the fixed run length stays inside the buffers. Switching
    // instance after each block would mix up any signal state the two had in common.
    for (std::size_t start = 0; start < kFrames; start += 250) {
        for (auto [instance, output] : {std::pair{&a, &outA}, std::pair{&b, &outB}}) {
            instance->connect(kInputLeft, const_cast<float*>(input.left.data() + start));
            instance->connect(kInputRight, const_cast<float*>(input.right.data() + start));
            instance->connect(kOutputLeft, output->left.data() + start);
            instance->connect(kOutputRight, output->right.data() + start);
            instance->run(250);
        }
    }
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(21), blocksA), outA), -1);
    EXPECT_EQ(firstDifference(renderCore(input, seedsB, blocksB), outB), -1);
}

// Odd host behaviour: each call has a documented answer and no crash (the
// suite also runs under AddressSanitizer and UndefinedBehaviorSanitizer).
TEST(Lv2OddHosts, AnUnconnectedPortMakesRunDoNothing) {
    const auto input = testSignal(1024);
    // Each port is left out in turn with a fresh instance. The others are connected, so the one
    // null alone has to stop the run.
    for (std::uint32_t missing = kInputLeft; missing <= kAsym; ++missing) {
        std::srand(13);
        Lv2Instance instance;
        instance.activate();
        Stereo output(1024);
        // 7.0 marks the buffers so that any write shows, even one of plain silence.
        std::fill(output.left.begin(), output.left.end(), 7.0f);
        std::fill(output.right.begin(), output.right.end(), 7.0f);
        float asym = 0.9f;
        // The array is indexed by port number, so its order has to follow the port constants from
        // kInputLeft to kAsym.
        void* ports[] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data()),
                         output.left.data(), output.right.data(), &asym};
        for (std::uint32_t port = kInputLeft; port <= kAsym; ++port) {
            instance.connect(port, port == missing ? nullptr : ports[port]);
        }
        instance.run(1024);
        for (std::size_t i = 0; i < 1024; ++i) {
            ASSERT_EQ(output.left[i], 7.0f) << "port " << missing << " frame " << i;
            ASSERT_EQ(output.right[i], 7.0f) << "port " << missing << " frame " << i;
        }
        // The signal state did not move: the next full run starts from the seeds.
        const auto blocks = evenBlocks(1024, 1024, 0.9f);
        EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(13), blocks), instance.process(input, blocks)), -1)
            << "port " << missing;
    }
}

TEST(Lv2OddHosts, ZeroFramesWriteNothingAndKeepTheState) {
    const auto input = testSignal(1024);
    std::srand(14);
    Lv2Instance instance;
    instance.activate();
    Stereo untouched(1024);
    std::fill(untouched.left.begin(), untouched.left.end(), -3.0f);
    std::fill(untouched.right.begin(), untouched.right.end(), -3.0f);
    float asym = 1.0f;
    instance.connect(kAsym, &asym);
    instance.connect(kInputLeft, const_cast<float*>(input.left.data()));
    instance.connect(kInputRight, const_cast<float*>(input.right.data()));
    instance.connect(kOutputLeft, untouched.left.data());
    instance.connect(kOutputRight, untouched.right.data());
    // Ports are fully connected here, so the frame count alone keeps the outputs at -3. A step of
    // the noise or other signal state in these calls would make the comparison below fail.
    for (int i = 0; i < 3; ++i) instance.run(0);
    EXPECT_EQ(untouched.left[0], -3.0f);
    EXPECT_EQ(untouched.right[0], -3.0f);
    const auto blocks = evenBlocks(1024, 100, 1.0f);
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(14), blocks), instance.process(input, blocks)), -1);
}

TEST(Lv2OddHosts, PortNumbersBeyondTheFiveAreIgnored) {
    const auto input = testSignal(2048);
    std::srand(15);
    Lv2Instance instance;
    float stray = 0.0f;
    // 5 is the first number past the control port, and the largest value catches index arithmetic
    // that wraps. An accepted number could displace a real connection and change the render, or
    // let the plug-in write to stray.
    for (std::uint32_t port : {5u, 6u, 1000u, 0xFFFFFFFFu}) instance.connect(port, &stray);
    const auto blocks = evenBlocks(2048, 512, 0.6f);
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(15), blocks), instance.process(input, blocks)), -1);
    EXPECT_EQ(stray, 0.0f);
}

TEST(Lv2OddHosts, InstantiatesWithoutBundlePathOrFeatureList) {
    // Hosts must pass both; one that does not still gets an instance, as the
    // plug-in needs neither.
    const LV2_Descriptor* descriptor = plugin().descriptor(0);
    const LV2_Feature unknown{"urn:example:unknown-feature", nullptr};
    const LV2_Feature* const withUnknown[] = {&unknown, nullptr};
    // The cast gives both list elements the same pointer type; a bare nullptr would leave the
    // list's type undeducible.
    for (const LV2_Feature* const* features : {static_cast<const LV2_Feature* const*>(nullptr), withUnknown}) {
        // The sample rate is 0.0 as well, so an instance has to come back without a usable rate.
        LV2_Handle handle = descriptor->instantiate(descriptor, 0.0, nullptr, features);
        ASSERT_NE(handle, nullptr);
        descriptor->activate(handle);
        // No port has been connected at this point; a run of zero frames has to cope with that
        // too.
        descriptor->run(handle, 0);
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
}

}  // namespace
}  // namespace tavelmorine::test
