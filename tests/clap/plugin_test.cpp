// The built CLAP library through our hosting library, as a host drives it:
// the same bits as the signal core from the seeds drawn at creation, events
// applied at their frame, the VST chunk's 4 bytes as the state, and a
// documented answer to every odd call.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "audio_thread.h"
#include "clap_instance.h"
#include "effect_info.h"
#include "memory_streams.h"
#include "stereo_reference.h"

namespace tavelmorine::test {
namespace {

using claphost::AudioThread;
using claphost::ClapInstance;
using claphost::ClapLibrary;
using claphost::ParameterChange;

// 5000 is no multiple of 7, 64, 512 or 4096, so those block lengths cannot cut the signal into
// whole blocks only.
constexpr std::size_t kFrames = 5000;

// The library is loaded on the first call and shared by the instances of all tests. The static
// pointer holds its own reference, so the library stays loaded between tests, when no instance is
// left.
std::shared_ptr<ClapLibrary> library() {
    static const auto loaded = std::make_shared<ClapLibrary>(TAVELMORINE_CLAP_PATH);
    return loaded;
}

// An instance made right after srand(seed), active and processing on its
// own audio thread.
class Running {
public:
    // Creation draws the seeds from rand, so nothing that calls rand may come between srand and
    // make_unique. Activation runs on the calling thread and startProcessing on the audio thread.
    // The frame limit of 1 << 16 (65536) is well above the longest block used here, 5000.
    explicit Running(unsigned seed) {
        std::srand(seed);
        instance_ = std::make_unique<ClapInstance>(library());
        EXPECT_TRUE(instance_->activate(48000.0, 1, 1 << 16));
        audio_.run([&] { EXPECT_TRUE(instance_->startProcessing()); });
    }
    // Takes the constructor's steps back in reverse: processing stops on the audio thread, then
    // this thread deactivates. The violation count is read last so that it also covers these two
    // calls, which makes every test that uses Running a check of the host rules as well.
    ~Running() {
        audio_.run([&] { instance_->stopProcessing(); });
        instance_->deactivate();
        EXPECT_EQ(instance_->host().violations(), 0u) << instance_->host().firstViolation();
    }
    ClapInstance& instance() { return *instance_; }
    AudioThread& audio() { return audio_; }

    // Input and output are shifted by the same start, so successive calls walk through one long
    // pair of buffers; start + frames must not exceed their length. The frames in changes count
    // from the block's start, not from the signal's.
    clap_process_status process(const Stereo& input, Stereo& output, std::size_t start, std::uint32_t frames,
                                std::span<const ParameterChange> changes = {}) {
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        // Starts as an error, so that only a status the plug-in returned can pass as success. The
        // lambda writes this local by reference, which relies on run() returning after the lambda
        // has finished.
        clap_process_status status = CLAP_PROCESS_ERROR;
        audio_.run([&] { status = instance_->process(in, out, frames, changes); });
        return status;
    }

    // The blocks through process(), each block's control sent as an event
    // at its first frame.
    Stereo render(const Stereo& input, std::span<const Block> blocks) {
        Stereo output(input.frames());
        std::size_t start = 0;
        for (const Block& block : blocks) {
            // The fields are frame, parameter id and value. The frame is 0 for every block because
            // event times are relative to the block.
            const ParameterChange change{0, 0, block.asym};
            EXPECT_EQ(process(input, output, start, block.frames, {&change, 1}), CLAP_PROCESS_CONTINUE);
            start += block.frames;
        }
        return output;
    }

private:
    // Members are destroyed in reverse order, so the audio thread goes before the instance it
    // worked on.
    std::unique_ptr<ClapInstance> instance_;
    AudioThread audio_;
};

class ClapGrid : public ::testing::TestWithParam<GridCase> {};

// The expected output comes from the core with seeds worked out separately for the same srand
// value. It can match only if the plug-in draws its seeds at creation in the same order and
// carries its channel state from one block to the next; -1 stands for no difference.
TEST_P(ClapGrid, ProcessEqualsTheCoreFromTheSeedsDrawnAtCreation) {
    const auto input = testSignal(kFrames);
    const auto blocks = evenBlocks(kFrames, GetParam());
    const Seeds seeds = seedsAfterSrand(4242);
    Running running(4242);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, blocks), running.render(input, blocks)), -1);
}

// The lengths run from single frames to the whole signal in one call, and the values include both
// ends of the range, 0 and 1.
INSTANTIATE_TEST_SUITE_P(BlockLengthsAndValues, ClapGrid,
                         ::testing::Values(GridCase{1, 0.8f}, GridCase{7, 0.0f}, GridCase{64, 0.25f},
                                           GridCase{512, 0.5f}, GridCase{4096, 1.0f}, GridCase{5000, 0.65f}));

// The samples are widened from float, but the processing and the comparison are in double, so a
// detour through the 32-bit path would show up as different bits.
TEST(ClapDouble, SixtyFourBitBuffersGoThroughTheDoubleProcessor) {
    const auto input = testSignal(3000);
    std::vector<double> inLeft(input.left.begin(), input.left.end());
    std::vector<double> inRight(input.right.begin(), input.right.end());
    std::vector<double> outLeft(3000);
    std::vector<double> outRight(3000);
    const Seeds seeds = seedsAfterSrand(77);
    Running running(77);
    const double* in[2] = {inLeft.data(), inRight.data()};
    double* out[2] = {outLeft.data(), outRight.data()};
    // The event carries the double 0.9 while the core below is given 0.9f. The results agree only
    // if the plug-in narrows the value to float before using it.
    const ParameterChange change{0, 0, 0.9};
    running.audio().run([&] { running.instance().process(in, out, 3000, {&change, 1}); });

    ChannelState left;
    ChannelState right;
    // Only the noise is set; the rest of the state keeps its defaults, which is how a new instance
    // has to start.
    left.noise = seeds.left;
    right.noise = seeds.right;
    std::vector<double> expectLeft(3000);
    std::vector<double> expectRight(3000);
    double* expected[2] = {expectLeft.data(), expectRight.data()};
    processStereoDouble(in, expected, 3000, 0.9f, left, right);
    // memcmp compares bits, so even a zero of the wrong sign counts as a difference.
    EXPECT_EQ(std::memcmp(expectLeft.data(), outLeft.data(), 3000 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(expectRight.data(), outRight.data(), 3000 * sizeof(double)), 0);
}

TEST(ClapEvents, AChangeAtFrameKSplitsTheBlockThere) {
    const auto input = testSignal(kFrames);
    const ParameterChange changes[] = {{0, 0, 0.9}, {1000, 0, 0.2}, {1000, 0, 0.7}, {3333, 0, 1.0}};
    // Of the two changes at frame 1000 the later one wins, as 0.2 would hold for no frames at all.
    // That leaves 1000 frames at 0.9, 3333 - 1000 = 2333 at 0.7 and 5000 - 3333 = 1667 at 1.0.
    const std::vector<Block> meant = {{1000, 0.9f}, {2333, 0.7f}, {1667, 1.0f}};
    const Seeds seeds = seedsAfterSrand(8);
    Running running(8);
    Stereo output(kFrames);
    EXPECT_EQ(running.process(input, output, 0, kFrames, changes), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, meant), output), -1);
    EXPECT_DOUBLE_EQ(*running.instance().parameterValue(0), 1.0);
}

TEST(ClapEvents, ValuesThatAreNoFloatNumberAndForeignEventsChangeNothing) {
    const auto input = testSignal(kFrames);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Asym 0.9 first; then nothing the plug-in should take: NaN, both
    // infinities, a double beyond float range, another parameter id.
    const ParameterChange changes[] = {{0, 0, 0.9},        {500, 0, nan},  {900, 0, infinity},
                                       {1200, 0, -infinity}, {1500, 0, 1e300}, {2000, 1, 0.1},
                                       {2500, 0xFFFFFFFFu, 0.0}};
    // One unbroken block at 0.9: a rejected event must neither change the value nor disturb the
    // signal at its frame.
    const std::vector<Block> meant = {{kFrames, 0.9f}};
    const Seeds seeds = seedsAfterSrand(9);
    Running running(9);
    Stereo output(kFrames);
    EXPECT_EQ(running.process(input, output, 0, kFrames, changes), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(firstDifference(renderCore(input, seeds, meant), output), -1);
    // 0.9f widened to double is about 0.89999998, too far from 0.9 for this comparison, so the
    // check also shows that the parameter is held as a float.
    EXPECT_DOUBLE_EQ(*running.instance().parameterValue(0), static_cast<double>(0.9f));
}

// An event list built by hand: a note event, a parameter event from
// another space, one whose size is too small, a null entry, one past the end.
struct HandMadeEvents {
    // entries points into this vector, so it has to be complete before the pointers are taken: a
    // later push_back may move the events and leave the pointers dangling.
    std::vector<clap_event_param_value_t> events;
    std::vector<const clap_event_header_t*> entries;
    // The context is this object's own address, so the object must stay where it is; a copy's list
    // would still refer to the original.
    clap_input_events_t list{this, &size, &get};

    static std::uint32_t CLAP_ABI size(const clap_input_events_t* l) {
        return static_cast<std::uint32_t>(static_cast<HandMadeEvents*>(l->ctx)->entries.size());
    }
    static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* l, std::uint32_t i) {
        // The index is not checked, so the plug-in must stay below the count that size() gave. A
        // null entry is handed out as it is.
        return static_cast<HandMadeEvents*>(l->ctx)->entries[i];
    }
};

clap_event_param_value_t parameterEvent(std::uint32_t time, double value) {
    clap_event_param_value_t event{};
    // The fields are size, time, space, type and flags. Tests spoil one of them afterwards to make
    // an event that must be ignored.
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = 0;
    event.note_id = -1;
    event.value = value;
    return event;
}

// The spoiled events all carry 0.1, so taking any one of them would change the output from its
// frame on.
TEST(ClapEvents, OnlyCoreParameterValueEventsOfFullSizeCount) {
    const auto input = testSignal(2000);
    HandMadeEvents made;
    made.events.push_back(parameterEvent(0, 0.8));
    made.events.push_back(parameterEvent(100, 0.1));
    made.events.back().header.type = CLAP_EVENT_NOTE_ON;
    made.events.push_back(parameterEvent(200, 0.1));
    made.events.back().header.space_id = 7;
    made.events.push_back(parameterEvent(300, 0.1));
    // 40 bytes is less than the full parameter event, so the plug-in must go by the stated size
    // and not read the value, though the memory behind it is there.
    made.events.back().header.size = 40;
    made.events.push_back(parameterEvent(400, 0.1));
    made.events.back().header.type = CLAP_EVENT_PARAM_MOD;
    // Frame 5000 lies beyond the 2000 of the block. The audio therefore stays at 0.8 throughout,
    // while the parameter reads 0.3f afterwards.
    made.events.push_back(parameterEvent(5000, 0.3));  // past the block: applies at its end
    for (const auto& event : made.events) made.entries.push_back(&event.header);
    // Index 2 puts the null between the note event and the one from the other space, so the
    // plug-in must step over it and go on with the rest of the list.
    made.entries.insert(made.entries.begin() + 2, nullptr);

    const Seeds seeds = seedsAfterSrand(10);
    Running running(10);
    Stereo output(2000);
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    clap_audio_buffer_t inBuffer{const_cast<float**>(in), nullptr, 2, 0, 0};
    clap_audio_buffer_t outBuffer{out, nullptr, 2, 0, 0};
    // Transport and output events are null, so the plug-in has to manage without either.
    clap_process_t block{0, 2000, nullptr, &inBuffer, &outBuffer, 1, 1, &made.list, nullptr};
    clap_process_status status = CLAP_PROCESS_ERROR;
    const clap_plugin_t* plugin = &running.instance().plugin();
    // The call goes through the plug-in's own record because the hand-made list has to arrive
    // exactly as built.
    running.audio().run([&] { status = plugin->process(plugin, &block); });
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    const std::vector<Block> meant = {{2000, 0.8f}};
    EXPECT_EQ(firstDifference(renderCore(input, seeds, meant), output), -1);
    EXPECT_DOUBLE_EQ(*running.instance().parameterValue(0), static_cast<double>(0.3f));
}

TEST(ClapBuffers, BuffersThatAreNotOneStereoPortEachWayAreRefusedUntouched) {
    const auto input = testSignal(256);
    Running running(11);
    Stereo output(256);
    // 5.0 marks the output, so that the loop at the end can tell whether a refused call wrote
    // anything.
    std::fill(output.left.begin(), output.left.end(), 5.0f);
    std::fill(output.right.begin(), output.right.end(), 5.0f);
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    // The left channel is valid and only the right one is null. A plug-in that checked each
    // channel just before writing it would already have overwritten the left.
    float* missing[2] = {output.left.data(), nullptr};
    const clap_plugin_t* plugin = &running.instance().plugin();
    struct Layout {
        clap_audio_buffer_t input;
        clap_audio_buffer_t output;
        std::uint32_t inputs;
        std::uint32_t outputs;
    };
    // Each layout departs in one respect from a valid stereo pair, so every refusal can be put
    // down to that one respect.
    const Layout layouts[] = {
        {{const_cast<float**>(in), nullptr, 1, 0, 0}, {out, nullptr, 2, 0, 0}, 1, 1},        // mono input
        {{const_cast<float**>(in), nullptr, 2, 0, 0}, {out, nullptr, 3, 0, 0}, 1, 1},        // three outputs
        {{const_cast<float**>(in), nullptr, 2, 0, 0}, {missing, nullptr, 2, 0, 0}, 1, 1},    // null channel
        {{nullptr, nullptr, 2, 0, 0}, {out, nullptr, 2, 0, 0}, 1, 1},                        // no data
        {{const_cast<float**>(in), nullptr, 2, 0, 0}, {out, nullptr, 2, 0, 0}, 0, 1},        // no input port
        {{const_cast<float**>(in), nullptr, 2, 0, 0}, {out, nullptr, 2, 0, 0}, 1, 0},        // no output port
    };
    for (const Layout& layout : layouts) {
        clap_process_t block{0, 256, nullptr, &layout.input, const_cast<clap_audio_buffer_t*>(&layout.output),
                             layout.inputs, layout.outputs, nullptr, nullptr};
        // Preset to the opposite of the expected answer, so a status that was not assigned fails
        // the check.
        clap_process_status status = CLAP_PROCESS_CONTINUE;
        running.audio().run([&] { status = plugin->process(plugin, &block); });
        EXPECT_EQ(status, CLAP_PROCESS_ERROR);
    }
    clap_process_status status = CLAP_PROCESS_CONTINUE;
    running.audio().run([&] { status = plugin->process(plugin, nullptr); });
    EXPECT_EQ(status, CLAP_PROCESS_ERROR);
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(output.left[i], 5.0f);
        ASSERT_EQ(output.right[i], 5.0f);
    }
}

// The same expected output serves all three renders, so a restart must return to the seeds drawn
// at creation rather than draw new ones, and must clear what earlier blocks left in the channel
// state.
TEST(ClapLifecycle, ActivateAndResetStartTheSignalOverAndKeepTheParameter) {
    const auto input = testSignal(kFrames);
    const auto blocks = evenBlocks(kFrames, 500, 0.75f);
    const Stereo expected = renderCore(input, seedsAfterSrand(12), blocks);
    Running running(12);
    EXPECT_EQ(firstDifference(expected, running.render(input, blocks)), -1);
    running.audio().run([&] { running.instance().reset(); });
    EXPECT_EQ(firstDifference(expected, running.render(input, blocks)), -1);
    // The order is fixed: stop on the audio thread, deactivate, activate, then start on the audio
    // thread. It ends with the instance active and processing, as the destructor of Running needs
    // it.
    running.audio().run([&] { running.instance().stopProcessing(); });
    running.instance().deactivate();
    // The rate differs from the constructor's 48000, yet the same output is expected, so the
    // signal must not depend on the sample rate. The limit of 4096 still covers the blocks of 500.
    running.instance().activate(44100.0, 1, 4096);
    running.audio().run([&] { running.instance().startProcessing(); });
    // This has to come before the next render, whose first event sends 0.75 again and would hide a
    // lost value.
    EXPECT_DOUBLE_EQ(*running.instance().parameterValue(0), static_cast<double>(0.75f));
    EXPECT_EQ(firstDifference(expected, running.render(input, blocks)), -1);
}

// ---- state: Asym as a native-order float, the VST chunk's 4 bytes.
std::vector<std::uint8_t> floatBytes(float value) {
    std::vector<std::uint8_t> bytes(4);
    // Copies the float's own bytes, so a NaN or an infinity also reaches the loader unchanged.
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(ClapState, HoldsTheFourBytesOfTheVstChunk) {
    ClapInstance instance(library());
    // The bytes read 0x3F000000 in little-endian order, which is 0.5f, the value of a new
    // instance. 1.0f is 0x3F800000, hence the 0x80 in the third byte below.
    EXPECT_EQ(instance.saveState(), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    const ParameterChange change{0, 0, 1.0};
    // The instance was not activated, so the parameter has to be settable without any processing.
    instance.flush({&change, 1});
    EXPECT_EQ(instance.saveState(), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    // With the stream taking one byte a call, the plug-in has to repeat the write until all four
    // are out.
    EXPECT_EQ(instance.saveState(1), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
}

// Out-of-range numbers are clamped: -0.25 becomes 0, while 2 and infinity become 1. NaN cannot be
// clamped and is refused. Of the nine bytes in longer only the first four count, and fewer than
// four fail.
TEST(ClapState, LoadClampsLikeTheVstChunkAndRefusesNaNAndShortStreams) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool taken;
        float after;
    };
    std::vector<std::uint8_t> longer = floatBytes(0.3f);
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    const Case cases[] = {
        {floatBytes(0.3f), true, 0.3f},   {floatBytes(-0.25f), true, 0.0f}, {floatBytes(2.0f), true, 1.0f},
        {longer, true, 0.3f},             {floatBytes(std::numeric_limits<float>::quiet_NaN()), false, 0.5f},
        {{}, false, 0.5f},                {{0x00}, false, 0.5f},            {{0x00, 0x00, 0x00}, false, 0.5f},
        {floatBytes(std::numeric_limits<float>::infinity()), true, 1.0f},
    };
    for (const Case& c : cases) {
        // A new instance for each case makes 0.5 the value that a refused load must leave in
        // place.
        ClapInstance instance(library());
        EXPECT_EQ(instance.loadState(c.bytes), c.taken) << c.bytes.size() << " bytes";
        EXPECT_EQ(*instance.parameterValue(0), static_cast<double>(c.after)) << c.bytes.size() << " bytes";
        ClapInstance slow(library());
        EXPECT_EQ(slow.loadState(c.bytes, 1), c.taken) << "one byte a call";
    }
}

TEST(ClapState, StreamErrorsAreRefused) {
    ClapInstance instance(library());
    const clap_plugin_t* plugin = &instance.plugin();
    claphost::MemoryOutputStream failing(SIZE_MAX, 2);
    EXPECT_FALSE(instance.state()->save(plugin, failing.stream()));
    claphost::MemoryInputStream broken(floatBytes(0.9f), 1, 2);
    EXPECT_FALSE(instance.state()->load(plugin, broken.stream()));
    // The stream held 0.9 but failed before it was read in full, so the parameter must not change
    // until all four bytes have arrived.
    EXPECT_EQ(*instance.parameterValue(0), 0.5);
    EXPECT_FALSE(instance.state()->save(plugin, nullptr));
    EXPECT_FALSE(instance.state()->load(plugin, nullptr));
}

// ---- parameter texts
TEST(ClapParams, TextsAreBoundedAndReadBack) {
    ClapInstance instance(library());
    const clap_plugin_params_t* params = instance.params();
    const clap_plugin_t* plugin = &instance.plugin();
    char text[16];
    ASSERT_TRUE(params->value_to_text(plugin, 0, 0.25, text, sizeof text));
    EXPECT_STREQ(text, "0.250");
    // The filler shows how far the next call writes. With a size of 5 the text does not fit: the
    // result must be an empty string, and text[5], the first byte outside the stated size, must
    // still be x.
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.25, text, 5));  // "0.250" needs 6
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[5], 'x');
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.25, text, 0));
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.25, nullptr, 8));
    // Id 0 is the only one used for this parameter; id 1 must be refused here and in get_value
    // below.
    EXPECT_FALSE(params->value_to_text(plugin, 1, 0.25, text, sizeof text));
    struct Parse {
        const char* text;
        bool ok;
        double value;
    };
    // Parsing takes blanks around the number and a single sign, and it does not clamp, as -0.5
    // comes back as it is. The whole text must be a finite number with a decimal point; 1e400
    // fails because it exceeds the range of double.
    const Parse parses[] = {{"0.25", true, 0.25}, {" 1 ", true, 1.0},   {"+0.5", true, 0.5}, {"-0.5", true, -0.5},
                            {"0,25", false, 0},   {"", false, 0},       {"nan", false, 0},   {"inf", false, 0},
                            {"0.5x", false, 0},   {"+-0.5", false, 0},  {"1e400", false, 0}};
    for (const Parse& parse : parses) {
        // -7 is none of the expected values, so an answer of true without a stored result is
        // caught.
        double value = -7.0;
        EXPECT_EQ(params->text_to_value(plugin, 0, parse.text, &value), parse.ok) << parse.text;
        if (parse.ok) {
            EXPECT_EQ(value, parse.value) << parse.text;
        }
    }
    double value = 0.0;
    EXPECT_FALSE(params->text_to_value(plugin, 0, nullptr, &value));
    EXPECT_FALSE(params->text_to_value(plugin, 0, "0.5", nullptr));
    EXPECT_FALSE(params->get_value(plugin, 1, &value));
    EXPECT_FALSE(params->get_value(plugin, 0, nullptr));
}

// ---- odd calls straight through the records
TEST(ClapOddHosts, NullPointersGetTheCallsFailureAnswer) {
    // The reference outlives the temporary pointer because library() keeps the library loaded.
    const clap_plugin_factory_t& factory = library()->factory();
    EXPECT_EQ(factory.create_plugin(&factory, nullptr, info::clap::kId), nullptr);
    ClapInstance instance(library());
    const clap_plugin_t* plugin = &instance.plugin();
    EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
    EXPECT_EQ(plugin->get_extension(plugin, "clap.gui"), nullptr);
    EXPECT_EQ(plugin->get_extension(nullptr, CLAP_EXT_PARAMS), nullptr);
    EXPECT_FALSE(plugin->init(nullptr));
    EXPECT_FALSE(plugin->activate(nullptr, 48000.0, 1, 512));
    // This runs on the test's own thread, as there is no plug-in behind the call; the null must be
    // noticed before anything is read through it.
    EXPECT_EQ(plugin->process(nullptr, nullptr), CLAP_PROCESS_ERROR);
    EXPECT_EQ(instance.audioPorts()->count(nullptr, true), 0u);
    EXPECT_FALSE(instance.audioPorts()->get(plugin, 0, true, nullptr));
    EXPECT_FALSE(instance.params()->get_info(plugin, 0, nullptr));
    // flush returns nothing, so the unchanged parameter on the next line is the evidence that null
    // lists were passed over.
    instance.params()->flush(plugin, nullptr, nullptr);
    EXPECT_EQ(*instance.parameterValue(0), 0.5);
}

}  // namespace
}  // namespace tavelmorine::test
