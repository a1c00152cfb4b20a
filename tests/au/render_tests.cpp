// Rendering through the entry point: the kernels against the channel
// reference, formats, silence, bypass, reset, parameter events, frame limits,
// the floating-point modes and allocation.
#include <cstring>

#include "au_fixture.h"
#include "bits.h"
#include "core/channel_saturator.h"
#include "float_modes.h"
#include "reference.h"
#include "reference/reference_values.h"
#include "test_hooks.h"

using tavelmorine::test::floatFromBits;
using tavelmorine::test::sameBits;
namespace exact = tavelmorine::reference;

namespace {

// Parameter 0 in the global scope, whose number is 0 too, so a value-initialized
// AudioUnitParameterEvent already addresses Asym. Tests below that set only an event's type and
// values rely on that.
constexpr AudioUnitParameterID kAsym = 0;
// Below the unit's default limit of 1156 frames per slice, so a block of this size is accepted
// without raising the limit.
constexpr UInt32 kBlock = 512;

// Unsigned negation wraps modulo 2^32, so a draw r becomes the seed 2^32 - r with no signed
// overflow: 5 gives 4294967291.
std::uint32_t seedFor(int r) { return 0u - static_cast<std::uint32_t>(r); }

// Joins the unit to a two-channel signal source and host-side buffers. A test sets the unit up,
// renders blocks, and compares what was delivered with a reference state that it advances over the
// same samples with the same seed and Asym.
class AudioUnitRenderTest : public AudioUnitTest {
protected:
    // Stereo at 44100 Hz, initialized with kernels seeded from r1 and r2.
    void initializeStereo(int r1, int r2, float asym) {
        // The order matters: formats are fixed once the unit is initialized, and the script must
        // be in place before initialize because the kernels draw their seeds there, left first. A
        // failed ASSERT ends this helper and not the calling test.
        ASSERT_EQ(unit->setFormats(44100.0, 2, 2), noErr);
        ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, asym), noErr);
        hooks::scriptRand({r1, r2});
        ASSERT_EQ(unit->initialize(), noErr);
        ASSERT_EQ(unit->attachInput(&input), noErr);
    }

    // Returns the status unasserted so that refusals can be tested through the same path. The
    // flags go in and out: a test may set the silence flag beforehand to see whether the unit
    // clears it.
    OSStatus renderBlock(UInt32 frames, AudioUnitRenderActionFlags& flags, bool nullData = false) {
        return unit->render(flags, frames, output.prepare(frames, nullData));
    }

    // Compares expected.size() frames from the start of the delivered buffer, with no tolerance,
    // so a difference in the last place fails. The first mismatch ends the helper, which keeps a
    // diverged channel from reporting hundreds of frames.
    void expectChannel(UInt32 channel, const std::vector<float>& expected, const char* what) {
        const float* delivered = output.delivered(channel);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(sameBits(expected[i], delivered[i])) << what << ", channel " << channel << ", frame " << i;
        }
    }

    // Four blocks, 2048 samples, per channel. The two signals differ, so a swapped or shared
    // channel shows up. Both must stay declared before input, which is built from them, since
    // members are initialized in declaration order.
    std::vector<float> left = reference::signal(4 * kBlock, 0.0);
    std::vector<float> right = reference::signal(4 * kBlock, 1.3);
    auhost::SignalInput input{{left, right}};
    auhost::HostBuffers output{2, 2048};
};

}  // namespace

TEST_F(AudioUnitRenderTest, EachChannelEqualsTheReferenceBitForBit) {
    initializeStereo(12345, 777, 0.9f);
    // The states live outside the loop because the kernels carry history and dither from block to
    // block. The reference has to do the same, or the second block would already differ.
    auto leftState = reference::seeded(seedFor(12345));
    auto rightState = reference::seeded(seedFor(777));
    for (UInt32 block = 0; block < 3; ++block) {
        AudioUnitRenderActionFlags flags = 0;
        // Each render moves the source on by 512 frames, so block 2 is compared with the samples
        // from 1024 to 1535.
        ASSERT_EQ(renderBlock(kBlock, flags), noErr);
        // Each kernel sees only its own channel, one sample per frame.
        expectChannel(0, reference::process(leftState, left.data() + block * kBlock, kBlock, 0.9f), "left");
        expectChannel(1, reference::process(rightState, right.data() + block * kBlock, kBlock, 0.9f), "right");
        EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    }
}

TEST_F(AudioUnitRenderTest, SeedsComeFromRandChannelByChannel) {
    // rand returning 0 is skipped; the seeds are 2^32 - r in channel order.
    ASSERT_EQ(unit->setFormats(44100.0, 2, 2), noErr);
    // The 0 is drawn and discarded, so the left kernel takes 5 and the right one 9. Without the
    // skip the left would be seeded from 0 and the right from 5, and both comparisons would fail.
    hooks::scriptRand({0, 5, 9});
    ASSERT_EQ(unit->initialize(), noErr);
    ASSERT_EQ(unit->attachInput(&input), noErr);
    auto leftState = reference::seeded(seedFor(5));
    auto rightState = reference::seeded(seedFor(9));
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(renderBlock(64, flags), noErr);
    // No Asym was set in this test, so the reference runs at the parameter's default of 0.5.
    expectChannel(0, reference::process(leftState, left.data(), 64, 0.5f), "left");
    expectChannel(1, reference::process(rightState, right.data(), 64, 0.5f), "right");
}

TEST_F(AudioUnitRenderTest, InPlaceEqualsOutOfPlaceAndUnitBuffersEqualHostBuffers) {
    struct Mode {
        bool inPlace;
        bool nullData;
    };
    std::vector<std::vector<float>> results;
    // Every combination of the two switches, the first serving as the yardstick for the other
    // three.
    for (const Mode mode : {Mode{true, false}, Mode{false, false}, Mode{true, true}, Mode{false, true}}) {
        // Starting over with the same draws and a rewound source gives each run the same seeds,
        // history and samples, so the runs differ in buffer handling alone. On the first pass the
        // unit is not initialized yet, and uninitialize must succeed then too.
        ASSERT_EQ(unit->uninitialize(), noErr);
        ASSERT_EQ(unit->setInPlace(mode.inPlace), noErr);
        input.rewind();
        initializeStereo(31, 32, 0.1f);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(renderBlock(kBlock, flags, mode.nullData), noErr);
        // Copied out because the next pass renders into the same output object. The left channel
        // fills places 0 to 511 and the right 512 to 1023.
        std::vector<float> both(output.delivered(0), output.delivered(0) + kBlock);
        both.insert(both.end(), output.delivered(1), output.delivered(1) + kBlock);
        results.push_back(both);
    }
    for (std::size_t m = 1; m < results.size(); ++m)
        for (std::size_t i = 0; i < results[0].size(); ++i) ASSERT_TRUE(sameBits(results[0][i], results[m][i])) << m;
}

// Uses its own source, whose zeros can be reported as silent or not, to separate two things:
// whether the samples are processed and whether the silence flag is left set for the host.
TEST_F(AudioUnitRenderTest, SilenceInPlaceKeepsTheGuardValuesAndFlagsSilence) {
    auhost::SignalInput silence{{std::vector<float>(kBlock), std::vector<float>(kBlock)}};
    silence.reportSilence = true;
    ASSERT_EQ(unit->setFormats(44100.0, 2, 2), noErr);
    hooks::scriptRand({400, 401});
    ASSERT_EQ(unit->initialize(), noErr);
    ASSERT_EQ(unit->attachInput(&silence), noErr);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    // The flag stays set although the samples are not zero: in place, the kernels still run over
    // the silent input and leave their small values in the buffer.
    EXPECT_NE(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    const std::vector<float> zeros(kBlock);
    auto leftState = reference::seeded(seedFor(400));
    const std::vector<float> expected = reference::process(leftState, zeros.data(), kBlock, 0.5f);
    expectChannel(0, expected, "guard values");
    // The comparison above would also accept zeros if the reference produced them, so this pins
    // down that every frame is strictly positive.
    for (std::size_t i = 0; i < kBlock; ++i) ASSERT_GT(output.delivered(0)[i], 0.0f);

    // Not in place, the unit clears its output under the flag.
    ASSERT_EQ(unit->setInPlace(false), noErr);
    // Cleared first, since the previous render left the silence flag set. What is found afterwards
    // then comes from this render.
    flags = 0;
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    EXPECT_NE(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    for (UInt32 c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < kBlock; ++i) ASSERT_EQ(output.delivered(c)[i], 0.0f);

    // The same zeros not reported silent are processed and not flagged.
    silence.reportSilence = false;
    // Set on entry this time, so the check proves that the unit removes a stale flag and does not
    // merely refrain from adding one.
    flags = kAudioUnitRenderAction_OutputIsSilence;
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    EXPECT_GT(output.delivered(0)[0], 0.0f);
}

// An empty block must succeed and leave seeds, history and the position in the input alone. The
// full block that follows shows it: it matches a fresh reference from sample 0.
TEST_F(AudioUnitRenderTest, ZeroFramesChangeNothing) {
    initializeStereo(50, 51, 0.7f);
    AudioUnitRenderActionFlags flags = 0;
    const auto framesBefore = hooks::frexpfCalls();
    ASSERT_EQ(renderBlock(0, flags), noErr);
    EXPECT_EQ(hooks::frexpfCalls(), framesBefore);
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    auto leftState = reference::seeded(seedFor(50));
    expectChannel(0, reference::process(leftState, left.data(), kBlock, 0.7f), "after an empty block");
}

TEST_F(AudioUnitRenderTest, HostResetRestartsHistoryAndSeeds) {
    initializeStereo(60, 61, 0.95f);
    AudioUnitRenderActionFlags flags = 0;
    // Gives the kernels a history and moves their dither on, so that a reset which forgot either
    // would be heard in the next block.
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    // Scripted before the reset because the kernels draw new seeds during it, again in channel
    // order.
    hooks::scriptRand({62, 63});
    ASSERT_EQ(AudioUnitReset(unit->unit(), kAudioUnitScope_Input, 0), noErr) << "any scope resets every kernel";
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    auto leftState = reference::seeded(seedFor(62));
    auto rightState = reference::seeded(seedFor(63));
    // The reset does not rewind the host's source, so the expected block starts at sample 512
    // while the reference state starts afresh.
    expectChannel(0, reference::process(leftState, left.data() + kBlock, kBlock, 0.95f), "left after reset");
    expectChannel(1, reference::process(rightState, right.data() + kBlock, kBlock, 0.95f), "right after reset");
}

// Three blocks per mode: processed, bypassed, processed again. The source advances through all of
// them, so the bypassed block carries samples 512 to 1023 and the last one starts at 1024.
TEST_F(AudioUnitRenderTest, BypassSkipsTheKernelsAndLeavingItResetsThem) {
    for (const bool inPlace : {true, false}) {
        ASSERT_EQ(unit->uninitialize(), noErr);
        ASSERT_EQ(unit->setInPlace(inPlace), noErr);
        input.rewind();
        initializeStereo(70, 71, 0.2f);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(renderBlock(kBlock, flags), noErr);
        ASSERT_EQ(unit->setBypass(true), noErr);
        // The counters stand in for looking inside the unit: frexpf is called from the kernels'
        // dither and rand from their reset, so unchanged counts go with kernels that neither ran
        // nor were reset.
        const auto callsBefore = hooks::frexpfCalls();
        const auto randBefore = hooks::randCalls();
        ASSERT_EQ(renderBlock(kBlock, flags), noErr);
        EXPECT_EQ(hooks::frexpfCalls(), callsBefore) << "a kernel ran while bypassed";
        // Bypassed audio has to be the input bit for bit, with no dither added, both in place and
        // through separate buffers.
        for (std::size_t i = 0; i < kBlock; ++i) ASSERT_TRUE(sameBits(left[kBlock + i], output.delivered(0)[i]));
        EXPECT_EQ(hooks::randCalls(), randBefore) << "bypass on resets nothing";

        // The new draws have to be waiting before bypass is switched off, because leaving it
        // resets the kernels. The fresh state for seed 72 below fails to match if the old history
        // survives.
        hooks::scriptRand({72, 73});
        ASSERT_EQ(unit->setBypass(false), noErr);
        ASSERT_EQ(renderBlock(kBlock, flags), noErr);
        auto leftState = reference::seeded(seedFor(72));
        expectChannel(0, reference::process(leftState, left.data() + 2 * kBlock, kBlock, 0.2f), "after bypass");
    }
}

TEST_F(AudioUnitRenderTest, ParameterEventSplitsTheBlock) {
    initializeStereo(80, 81, 0.5f);
    struct Case {
        const char* what;
        AudioUnitParameterEvent event;
    };
    // Both kinds set Asym in the global scope; each case fills in its values.
    const auto asymEvent = [](AUParameterEventType type) {
        // Value-initialized, so the element is 0 and the offsets and values that a case does not
        // fill in are zero.
        AudioUnitParameterEvent event{};
        event.scope = kAudioUnitScope_Global;
        event.parameter = kAsym;
        event.eventType = type;
        return event;
    };
    AudioUnitParameterEvent immediate = asymEvent(kParameterEvent_Immediate);
    immediate.eventValues.immediate.bufferOffset = 100;
    immediate.eventValues.immediate.value = 1.0f;
    // The end value is far from the start value on purpose of the check: a unit that interpolated
    // would leave 1.0 after frame 100. The expected result is a step to the start value, which
    // then holds past the ramp's 200 frames.
    AudioUnitParameterEvent ramp = asymEvent(kParameterEvent_Ramped);
    ramp.eventValues.ramp.startBufferOffset = 100;
    ramp.eventValues.ramp.durationInFrames = 200;
    ramp.eventValues.ramp.startValue = 1.0f;
    ramp.eventValues.ramp.endValue = 0.0f;
    // One state serves both cases, since nothing resets the kernels in between. The second case
    // goes on from sample 512 with the history of the first.
    auto leftState = reference::seeded(seedFor(80));
    UInt32 block = 0;
    for (const Case c : {Case{"immediate", immediate}, Case{"ramp", ramp}}) {
        // Puts the old value back, because the event of the previous case has left the parameter
        // at 1.0.
        ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 0.5f), noErr);
        ASSERT_EQ(unit->scheduleParameters(&c.event, 1), noErr);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(renderBlock(kBlock, flags), noErr);
        // 100 frames at the old value, then 412 at the new one.
        std::vector<float> expected = reference::process(leftState, left.data() + block * kBlock, 100, 0.5f);
        const std::vector<float> rest = reference::process(leftState, left.data() + block * kBlock + 100, 412, 1.0f);
        expected.insert(expected.end(), rest.begin(), rest.end());
        expectChannel(0, expected, c.what);
        // An event outlasts its block: the value it set is what the host reads back afterwards.
        float value = 0.0f;
        ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
        EXPECT_EQ(value, 1.0f) << c.what;
        ++block;
    }
    // Events for parameters the unit lacks are refused before anything is kept.
    AudioUnitParameterEvent unknown = immediate;
    unknown.parameter = 3;
    // The valid event comes first, so the refusal has to consider the whole list and not just its
    // head.
    const AudioUnitParameterEvent pair[2] = {immediate, unknown};
    EXPECT_EQ(unit->scheduleParameters(pair, 2), kAudioUnitErr_InvalidParameter);
}

// Setting unequal channel counts is accepted; initialize is where they are refused. The two
// counters show that the failure comes before any seed is drawn and leaves no memory held, and the
// unit still counts as uninitialized afterwards.
TEST_F(AudioUnitRenderTest, UnequalChannelCountsFailInitializationWithoutKernels) {
    ASSERT_EQ(unit->setFormats(44100.0, 1, 2), noErr);
    const auto randBefore = hooks::randCalls();
    const auto liveBefore = hooks::liveAllocations();
    EXPECT_EQ(unit->initialize(), kAudioUnitErr_FormatNotSupported);
    EXPECT_EQ(hooks::randCalls(), randBefore) << "a kernel was reset";
    EXPECT_EQ(hooks::liveAllocations(), liveBefore) << "a kernel or buffer was left behind";
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(renderBlock(64, flags), kAudioUnitErr_Uninitialized);
}

TEST_F(AudioUnitRenderTest, FormatsAreCheckedAndFixedWhileInitialized) {
    AudioStreamBasicDescription format{};
    ASSERT_EQ(unit->getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format), noErr);
    EXPECT_EQ(format.mSampleRate, 44100.0);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);
    EXPECT_EQ(format.mFormatFlags, 0x29u);
    // Each bad format is a copy of the accepted one with a single field spoiled, so a refusal can
    // be traced to that field: the layout flag, the sample type or the rate.
    AudioStreamBasicDescription interleaved = format;
    interleaved.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
    AudioStreamBasicDescription integer = format;
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsNonInterleaved;
    AudioStreamBasicDescription noRate = format;
    noRate.mSampleRate = 0.0;
    for (const auto& bad : {interleaved, integer, noRate})
        EXPECT_EQ(unit->setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, bad),
                  kAudioUnitErr_FormatNotSupported);
    // Succeeds because the refused formats did not replace the one in force.
    ASSERT_EQ(unit->initialize(), noErr);
    // One channel is a valid format in itself, so the error is a different one: the property
    // cannot be written while the unit is initialized.
    AudioStreamBasicDescription mono = format;
    mono.mChannelsPerFrame = 1;
    EXPECT_EQ(unit->setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, mono),
              kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(unit->setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr)
        << "the same format again is no change";
}

// Walks through the conditions for rendering in order. Each step supplies what the previous
// refusal was missing, so each status has one cause: no initialization, no input, then an
// unsuitable buffer list.
TEST_F(AudioUnitRenderTest, RenderRefusals) {
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(renderBlock(64, flags), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(unit->initialize(), noErr);
    EXPECT_EQ(renderBlock(64, flags), kAudioUnitErr_NoConnection);
    ASSERT_EQ(unit->attachInput(&input), noErr);
    auhost::HostBuffers mono(1, 64);
    EXPECT_EQ(unit->render(flags, 64, mono.prepare(64)), paramErr) << "one buffer for two channels";
    AudioBufferList& shortList = output.prepare(64);
    // 64 frames of 4-byte floats need 256 bytes and this says 252, one sample short. The second
    // buffer keeps its full size, so one short buffer is enough for a refusal.
    shortList.mBuffers[0].mDataByteSize = 63 * 4;
    EXPECT_EQ(unit->render(flags, 64, shortList), paramErr) << "a buffer too small for the block";
}

// The input's source, a render callback or a connection: no data clears it,
// data shorter than the structure is refused and leaves it as it was, and
// only the input scope has one.
TEST_F(AudioUnitRenderTest, InputSourcesClearAndRefuseShortData) {
    ASSERT_EQ(unit->initialize(), noErr);
    ASSERT_EQ(unit->attachInput(&input), noErr);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(renderBlock(64, flags), noErr);
    const AudioUnit raw = unit->unit();
    // Refused for its size or scope, so what it holds is never used.
    const AURenderCallbackStruct callback{};
    // One byte short of the structure. The size must be checked before the contents are taken
    // over, or the empty callback would replace the working one and the next render would fail.
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback - 1),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(renderBlock(64, flags), noErr) << "a refused callback leaves the one before";
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Global, 0, &callback,
                                   sizeof callback),
              kAudioUnitErr_InvalidScope);
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, nullptr, 0),
              noErr);
    EXPECT_EQ(renderBlock(64, flags), kAudioUnitErr_NoConnection) << "no data clears the callback";
    // A cleared input is not a final state: attaching a source again makes the same initialized
    // unit render.
    ASSERT_EQ(unit->attachInput(&input), noErr);
    EXPECT_EQ(renderBlock(64, flags), noErr);

    const AudioUnitConnection connection{nullptr, 0, 0};
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &connection,
                                   sizeof connection - 1),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Output, 0, &connection,
                                   sizeof connection),
              kAudioUnitErr_InvalidScope);
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, nullptr, 0),
              noErr);
    // The input scope has element 0 alone, so even a request to clear is refused for element 1.
    EXPECT_EQ(AudioUnitSetProperty(raw, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 1, nullptr, 0),
              kAudioUnitErr_InvalidElement);
}

TEST_F(AudioUnitRenderTest, TooManyFramesTouchesNoState) {
    initializeStereo(90, 91, 0.85f);
    UInt32 maximum = 0;
    ASSERT_EQ(unit->getProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maximum), noErr);
    EXPECT_EQ(maximum, 1156u);
    // Left at offset 0 and with the value already in force, so the expected samples are the same
    // whether the refused render keeps the event or drops it.
    AudioUnitParameterEvent event{};
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.value = 0.85f;
    ASSERT_EQ(unit->scheduleParameters(&event, 1), noErr);
    // Counts how often the unit pulled its source. A refusal has to come before the pull, or the
    // host's input would have moved on by a block that was not delivered.
    const auto callsBefore = input.calls;
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(renderBlock(1157, flags), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(input.calls, callsBefore) << "input pulled";
    // The limit itself is allowed. The match from sample 0 with a fresh reference shows that the
    // refused call used up neither input nor kernel state.
    ASSERT_EQ(renderBlock(1156, flags), noErr);
    auto leftState = reference::seeded(seedFor(90));
    expectChannel(0, reference::process(leftState, left.data(), 1156, 0.85f), "after the refused block");

    // The limit can be raised while the unit is initialized, and the block size refused above then
    // goes through.
    ASSERT_EQ(unit->setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{2048}),
              noErr);
    EXPECT_EQ(renderBlock(1157, flags), noErr);
}

// Both channels of a fresh instance against exact arithmetic, and the
// reference against the same values: mixed material; a first sample for which
// only the extended dither sum crosses a float midpoint; and a fifth sample
// that rounds to a subnormal float, which only the render call's flush-to-zero
// turns into the full dither term.
TEST_F(AudioUnitRenderTest, ChannelsMatchExactArithmetic) {
    const exact::ChannelRun* runs[] = {&exact::kChannelMixed, &exact::kChannelExtendedSum, &exact::kChannelFlush};
    for (const exact::ChannelRun* run : runs) {
        const auto frames = static_cast<UInt32>(run->count);
        // Inputs, results and Asym are stored as bit patterns, so no decimal conversion can round
        // them on the way into the test.
        const float asym = floatFromBits(run->asym);
        std::vector<float> samples(frames), expected(frames);
        for (UInt32 i = 0; i < frames; ++i) {
            samples[i] = floatFromBits(run->frames[i].input);
            // The values for flush-to-zero arithmetic, since that is the mode the kernels run in
            // during a render call.
            expected[i] = floatFromBits(run->frames[i].flushed);
        }
        auhost::SignalInput fixture{{samples, samples}};
        // The inverse of seedFor: the seed 4294967291 gives the draw 5. Both kernels get the same
        // draw and the same samples, so one expected column serves both channels.
        const int draw = static_cast<int>(0u - run->seed);
        ASSERT_EQ(unit->uninitialize(), noErr);
        ASSERT_EQ(unit->setFormats(44100.0, 2, 2), noErr);
        ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, asym), noErr);
        hooks::scriptRand({draw, draw});
        ASSERT_EQ(unit->initialize(), noErr);
        ASSERT_EQ(unit->attachInput(&fixture), noErr);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(renderBlock(frames, flags), noErr);
        expectChannel(0, expected, "left");
        expectChannel(1, expected, "right");
        // The left output has just matched the exact values, so comparing the reference with it
        // checks the reference against them as well.
        auto state = reference::seeded(run->seed);
        expectChannel(0, reference::process(state, samples.data(), frames, asym), "reference");
    }
}

// The kernels' modes are read where they call frexpf: the exact 80-bit
// dither, which the vector kernels run only for results next to a float
// midpoint. From a fresh kernel at Asym 0.6 the probe sample's result lies
// one unit in the last place of a double below one, so every block below
// starts with such a result.
constexpr float kMidpointProbe = 0x1.8c3f7ap+12f;

TEST_F(AudioUnitRenderTest, FlushToZeroInsideTheKernelsAndTheHostModesRestored) {
    tavelmorine::ChannelState fresh;
    const double probeResult = tavelmorine::saturateSample(fresh, kMidpointProbe, tavelmorine::driveFromAsym(0.6f));
    // A double has 29 more significand bits than a float. The midpoint between two floats has the
    // pattern 2^28 in those bits, and the probe must show 2^28 - 1, one step below. If the
    // kernel's arithmetic changes, this fails before the mode checks lose their meaning.
    ASSERT_EQ(tavelmorine::test::bitsOf(probeResult) & 0x1FFFFFFFu, (1u << 28) - 1u) << "the probe's premise";
    std::vector<float> samples = reference::signal(kBlock, 0.0);
    samples[0] = kMidpointProbe;
    auhost::SignalInput probe{{samples, samples}};
    initializeStereo(100, 101, 0.6f);
    // Replaces the source that initializeStereo attached with the one that starts with the probe.
    ASSERT_EQ(unit->attachInput(&probe), noErr);
    const unsigned saved = float_modes::read();
    for (const unsigned hostModes : float_modes::kHostModes) {
        // Every mode starts from the same seeds, a cleared history and sample 0. The probe needs
        // the fresh history to land next to the midpoint, and the expected block is then the same
        // for all host modes.
        hooks::scriptRand({100, 101});
        ASSERT_EQ(unit->reset(), noErr);
        probe.rewind();
        const auto callsBefore = hooks::frexpfCalls();
        float_modes::write(hostModes);
        AudioUnitRenderActionFlags flags = 0;
        const OSStatus result = renderBlock(kBlock, flags);
        const unsigned after = float_modes::read();
        // Restored before the first assertion, because a failing ASSERT returns from the test and
        // would leave the host modes in force for whatever runs next on this thread.
        float_modes::write(saved);
        ASSERT_EQ(result, noErr);
        // Has to hold for the next check to mean anything: without a new frexpf call the recorded
        // control word would be left over from an earlier block.
        ASSERT_GT(hooks::frexpfCalls(), callsBefore) << "no exact dither ran";
        EXPECT_EQ(hooks::frexpfControlWord() & float_modes::kFlushToZero, float_modes::kFlushToZero)
            << "inside Process";
        EXPECT_EQ(after, hostModes) << "after the render call";
        auto state = reference::seeded(seedFor(100));
        expectChannel(0, reference::process(state, samples.data(), kBlock, 0.6f), "probe block");
    }
}

TEST_F(AudioUnitRenderTest, RenderAllocatesNothing) {
    initializeStereo(110, 111, 0.9f);
    AudioUnitParameterEvent events[3]{};
    // Offsets 37, 74 and 111 with Asym 0, 0.3 and 0.6 cut a block of 512 into pieces of 37, 37, 37
    // and 401 frames, so the event path runs along with the kernels.
    for (UInt32 i = 0; i < 3; ++i) {
        events[i].eventType = kParameterEvent_Immediate;
        events[i].eventValues.immediate.bufferOffset = 37 * (i + 1);
        events[i].eventValues.immediate.value = 0.3f * static_cast<float>(i);
    }
    AudioUnitRenderActionFlags flags = 0;
    // Rendered before the count is taken, so allocations made once on a first render are left out.
    ASSERT_EQ(renderBlock(kBlock, flags), noErr);
    const auto before = hooks::allocationCount();
    for (int block = 0; block < 20; ++block) {
        input.rewind();
        ASSERT_EQ(unit->scheduleParameters(events, 3), noErr);
        flags = 0;
        // Odd blocks pass null data and even ones host memory, so both buffer paths are covered.
        // Scheduling the events lies inside the counted stretch too and must not allocate either.
        ASSERT_EQ(renderBlock(kBlock, flags, block % 2 == 1), noErr);
    }
    EXPECT_EQ(hooks::allocationCount(), before);
}
