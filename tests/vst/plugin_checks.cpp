/*
 * Runs a table of named checks against a loaded plug-in library; each check returns its failures
 * as text, and an empty string is a pass. Most checks make their own PluginInstance, so a
 * parameter or name set in one does not reach the next. The last checks recover the noise seeds
 * from an instance's audio, which lets them predict its output exactly. The host's version answer
 * and call counts are shared through vsthost, so a check that changes the answer must put it back
 * and one that counts calls must reset first.
 */
#include "plugin_checks.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>

#include "core/noise.h"
#include "core_reference.h"
#include "host_callback.h"
#include "plugin_instance.h"

namespace tavelmorine::test {

namespace {

using vsthost::PluginInstance;
using vsthost::PluginLibrary;
using LibraryPtr = std::shared_ptr<PluginLibrary>;

// Collects failures instead of stopping at the first, so one run of a check reports everything
// that is wrong.
class Failures {
public:
    void expect(bool ok, int line, const std::string& what) {
        if (!ok) text << "line " << line << ": " << what << "\n";
    }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
};

// Both macros need a local Failures object named failures. __LINE__ and the condition's source
// text come from the place of use, which is why these are not functions.
#define EXPECT_THAT_(condition) failures.expect((condition), __LINE__, #condition)
// The text in what is built even when the condition holds, so it must be valid to evaluate on a
// pass too.
#define EXPECT_SAID_(condition, what) failures.expect((condition), __LINE__, std::string(#condition) + ": " + (what))

// Neither NUL nor ASCII, so a terminator or a character of plain text written over it is noticed.
constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// A host buffer of exactly `size` bytes filled with a pattern, followed by
// guard bytes: anything written past the buffer shows.
struct GuardedBuffer {
    explicit GuardedBuffer(std::size_t bytes) : size(bytes), storage(bytes + kGuardBytes, kGuard) {}
    char* data() { return reinterpret_cast<char*>(storage.data()); }
    // Looks only past the usable size: for a 9-byte buffer it tests indices 9 to 24.
    bool guardsIntact() const {
        for (std::size_t i = size; i < storage.size(); ++i)
            if (storage[i] != kGuard) return false;
        return true;
    }
    // Covers buffer and guards alike. Even a single NUL at the start makes it false, which tells
    // an empty text from no write at all.
    bool untouched() const {
        for (unsigned char byte : storage)
            if (byte != kGuard) return false;
        return true;
    }
    // The search for the NUL stops at size, so a text without a terminator comes back with its
    // full length or with pattern bytes at its end, and fails the comparison.
    std::string text() const {
        const auto* begin = reinterpret_cast<const char*>(storage.data());
        return std::string(begin, strnlen(begin, size));
    }
    std::size_t size;
    std::vector<unsigned char> storage;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string checkAEffectValues(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    const AEffect& e = instance.effect();
    EXPECT_THAT_(e.magic == kEffectMagic);
    EXPECT_THAT_(e.numPrograms == 0);
    EXPECT_THAT_(e.numParams == 1);
    EXPECT_THAT_(e.numInputs == 2);
    EXPECT_THAT_(e.numOutputs == 2);
    // An exact match, so an extra flag fails as well. VST 2.4 uses 0x10 for processReplacing, 0x20
    // for program chunks and 0x1000 for processDoubleReplacing. The message shows decimal, where
    // 0x1030 reads 4144.
    EXPECT_SAID_(e.flags == 0x1030, std::to_string(e.flags));
    // The four ASCII bytes of 'vqzx': 0x76, 0x71, 0x7A, 0x78.
    EXPECT_THAT_(e.uniqueID == 0x76717A78);
    EXPECT_THAT_(e.version == 1);
    EXPECT_THAT_(e.initialDelay == 0);
    EXPECT_THAT_(e.ioRatio == 1.0f);
    EXPECT_THAT_(e.object != nullptr);
    EXPECT_THAT_(e.resvd1 == 0 && e.resvd2 == 0);
    // Later checks call through these pointers without testing them again.
    EXPECT_THAT_(e.dispatcher && e.process && e.setParameter && e.getParameter && e.processReplacing &&
                 e.processDoubleReplacing);
    return failures.str();
}

std::string checkBothEntryNames(const LibraryPtr& library) {
    Failures failures;
    void* current = library->findExport("VSTPluginMain");
    void* legacy = library->findExport("main");
    EXPECT_THAT_(current != nullptr);
    EXPECT_SAID_(current == legacy, "one function under two names");
    if (legacy != nullptr) {
        // A host entering through main gets a working instance of its own.
        auto entry = reinterpret_cast<VstPluginMainProc>(legacy);
        // These instances come straight from the entry function with no PluginInstance around
        // them, so the check must close both itself.
        AEffect* first = entry(vsthost::hostCallback);
        AEffect* second = entry(vsthost::hostCallback);
        EXPECT_THAT_(first != nullptr && second != nullptr && first != second);
        if (first && second) {
            // The second instance must still read its default 0.5, which shows that the parameter
            // is kept per instance.
            first->setParameter(first, 0, 0.9f);
            EXPECT_THAT_(second->getParameter(second, 0) == 0.5f);
            EXPECT_THAT_(first->dispatcher(first, effClose, 0, 0, nullptr, 0.0f) == 1);
            // Closing the second after the first also shows that it outlives its sibling. Neither
            // record may be used after its effClose.
            EXPECT_THAT_(second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f) == 1);
        }
    }
    return failures.str();
}

std::string checkOldHostGetsNull(const LibraryPtr& library) {
    Failures failures;
    // The entry function learns the host's version through hostCallback, and this sets what the
    // callback will answer.
    vsthost::setHostVersionAnswer(0);
    AEffect* refused = library->entry()(vsthost::hostCallback);
    // Put back before anything is judged: the answer is shared, and with 0 left in place later
    // checks would get no instances.
    vsthost::setHostVersionAnswer(kVstVersion);
    EXPECT_THAT_(refused == nullptr);
    EXPECT_THAT_(library->entry()(nullptr) == nullptr);
    return failures.str();
}

struct TextCase {
    VstInt32 opcode;
    std::size_t bufferSize;  // the limit plus the NUL
    const char* expected;
};

std::string checkIdentityTexts(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    const TextCase cases[] = {
        {effGetEffectName, kVstMaxEffectNameLen + 1, "Tavelmorine"},
        {effGetVendorString, kVstMaxVendorStrLen + 1, "quennibolt"},
        {effGetProductString, kVstMaxProductStrLen + 1, "quennibolt Tavelmorine"},
        {effGetParamName, kVstMaxParamStrLen + 1, "Asym"},
        {effGetParamLabel, kVstMaxParamStrLen + 1, ""},
        {effGetProgramName, kVstMaxProgNameLen + 1, "Default"},
    };
    for (const TextCase& c : cases) {
        // The buffer has exactly the limit plus one byte, so a text that ignores its limit runs
        // into the guards.
        GuardedBuffer buffer(c.bufferSize);
        const VstIntPtr answer = instance.dispatch(c.opcode, 0, 0, buffer.data());
        const std::string label = "opcode " + std::to_string(c.opcode);
        // The empty label counts only if a NUL was written: an untouched buffer would read as
        // pattern bytes, not as "".
        EXPECT_SAID_(buffer.text() == c.expected, label + " wrote " + quoted(buffer.text()));
        EXPECT_SAID_(buffer.guardsIntact(), label);
        // Only the three effect-level texts answer 1. The parameter and program texts answer 0
        // although they write, so the answer alone does not tell whether there was a text.
        const bool answersOne = c.opcode == effGetEffectName || c.opcode == effGetVendorString ||
                                c.opcode == effGetProductString;
        EXPECT_SAID_(answer == (answersOne ? 1 : 0), label + " answered " + std::to_string(answer));
    }
    // A host that passes no buffer gets an answer, not a crash.
    for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString, effGetParamName,
                            effGetParamLabel, effGetParamDisplay, effGetProgramName, effSetProgramName}) {
        // Without a buffer even the three opcodes that otherwise answer 1 must answer 0.
        EXPECT_SAID_(instance.dispatch(opcode, 0, 0, nullptr) == 0, std::to_string(opcode));
    }
    EXPECT_THAT_(instance.dispatch(effGetVendorVersion) == 1000);
    EXPECT_THAT_(instance.dispatch(effGetPlugCategory) == kPlugCategEffect);
    EXPECT_THAT_(instance.dispatch(effGetTailSize) == 0);
    EXPECT_THAT_(instance.dispatch(effGetVstVersion) == 2400);
    return failures.str();
}

std::string checkCanDoTable(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    // The near misses differ by case, a missing or extra letter, or a space at either end, so
    // matching by prefix or ignoring case would fail.
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"plugAsChannelInsert", 1}, {"plugAsSend", 1},          {"x2in2out", 1},
        {"PlugAsSend", -1},         {"plugassend", -1},         {"x2In2out", -1},
        {"plugAs", -1},             {"plugAsChannelInser", -1}, {"x2in2ou", -1},
        {"plugAsSend ", -1},        {" x2in2out", -1},          {"", -1},
        {"receiveVstMidiEvent", -1}, {"bypass", -1},           {"x2in2outx", -1},
    };
    for (const auto& c : cases) {
        // A writable copy, because dispatch takes a non-const pointer.
        std::string text = c.text;
        const VstIntPtr answer = instance.dispatch(effCanDo, 0, 0, text.data());
        EXPECT_SAID_(answer == c.answer, quoted(c.text) + " answered " + std::to_string(answer));
    }
    // A null text is answered like an unknown capability, with -1 and not 0.
    EXPECT_THAT_(instance.dispatch(effCanDo, 0, 0, nullptr) == -1);
    return failures.str();
}

std::string checkBaseAnswers(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    // The answer does not depend on the index: even -1 and 1000, which name no parameter, get 1.
    for (VstInt32 index : {0, 1, -1, 1000}) {
        EXPECT_SAID_(instance.dispatch(effCanBeAutomated, index) == 1, std::to_string(index));
    }
    char text[64] = "0.75";
    EXPECT_THAT_(instance.dispatch(effString2Parameter, 0, 0, text) == 0);
    // The text "0.75" was declined, so the default must still be there; a plug-in that parsed it
    // but answered 0 would fail here.
    EXPECT_THAT_(instance.getParameter(0) == 0.5f);
    unsigned char properties[512] = {};
    for (VstInt32 opcode : {effGetParameterProperties, effGetInputProperties, effGetOutputProperties}) {
        EXPECT_SAID_(instance.dispatch(opcode, 0, 0, properties) == 0, std::to_string(opcode));
    }
    EXPECT_THAT_(instance.dispatch(effSetSpeakerArrangement, 0, 0, nullptr) == 0);
    EXPECT_THAT_(instance.dispatch(effSetBypass, 0, 1) == 0);
    EXPECT_THAT_(instance.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64) == 0);
    ERect* rect = nullptr;
    EXPECT_THAT_(instance.dispatch(effEditGetRect, 0, 0, &rect) == 0);
    EXPECT_THAT_(instance.dispatch(effEditOpen) == 0);
    EXPECT_THAT_(instance.dispatch(effEditIdle) == 0);
    EXPECT_THAT_(instance.dispatch(effEditClose) == 0);
    // Unknown and deprecated opcodes take the default answer.
    for (VstInt32 opcode : {9, 16, 20, 53, 57, 59, 200, 100000, -1}) {
        EXPECT_SAID_(instance.dispatch(opcode, 0, 0, properties) == 0, std::to_string(opcode));
    }
    // Resuming asks the host for nothing: the effect takes no MIDI.
    vsthost::resetHostCallCounts();
    // Two resumes with different rates and block sizes and a suspend between them, so a request
    // made only on a later resume is counted too.
    instance.resume(48000.0f, 256);
    instance.suspend();
    instance.resume(96000.0f, 64);
    EXPECT_THAT_(vsthost::hostCallCount(audioMasterWantMidi) == 0);
    return failures.str();
}

std::string checkProgramRequests(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    for (VstIntPtr program : {0, 1, 5, -1}) {
        // The answer to the request is not judged; what matters is that the current program still
        // reads 0.
        instance.dispatch(effSetProgram, 0, program);
        EXPECT_SAID_(instance.dispatch(effGetProgram) == 0, "after program " + std::to_string(program));
    }
    GuardedBuffer indexed(kVstMaxProgNameLen + 1);
    EXPECT_THAT_(instance.dispatch(effGetProgramNameIndexed, 0, 0, indexed.data()) == 0);
    // The indexed query must leave the buffer alone altogether, without even an empty string,
    // unlike effGetProgramName, which writes the current name.
    EXPECT_THAT_(indexed.untouched());

    std::string longName = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    EXPECT_THAT_(instance.dispatch(effSetProgramName, 0, 0, longName.data()) == 0);
    GuardedBuffer name(kVstMaxProgNameLen + 1);
    instance.dispatch(effGetProgramName, 0, 0, name.data());
    // The 24th letter is x, so the last two letters and the four digits are dropped. With its NUL
    // the name fills the 25-byte buffer exactly.
    EXPECT_SAID_(name.text() == "abcdefghijklmnopqrstuvwx", quoted(name.text()));
    EXPECT_THAT_(name.guardsIntact());
    return failures.str();
}

std::string checkParameter(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    EXPECT_THAT_(instance.getParameter(0) == 0.5f);
    instance.setParameter(0, 0.25f);
    EXPECT_THAT_(instance.getParameter(0) == 0.25f);
    // Setting keeps values outside 0 to 1 as they are; only restoring a chunk clamps, as
    // checkChunks shows.
    instance.setParameter(0, 1.5f);
    EXPECT_THAT_(instance.getParameter(0) == 1.5f);
    // Indices beyond the one parameter change nothing and read 0.
    instance.setParameter(1, 0.9f);
    instance.setParameter(-1, 0.9f);
    EXPECT_THAT_(instance.getParameter(0) == 1.5f);
    EXPECT_THAT_(instance.getParameter(1) == 0.0f);
    EXPECT_THAT_(instance.getParameter(-7) == 0.0f);
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        for (VstInt32 index : {1, -1, 99}) {
            GuardedBuffer buffer(kVstMaxParamStrLen + 1);
            instance.dispatch(opcode, index, 0, buffer.data());
            // For an index without a parameter not even a terminator is written.
            EXPECT_SAID_(buffer.untouched(), "opcode " + std::to_string(opcode) + " index " + std::to_string(index));
        }
    }
    return failures.str();
}

std::string checkDisplayTable(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    // At most 8 characters, with digits cut rather than rounded: 0.7f is really 0.69999999, so it
    // shows 0.699999. A minus sign costs one decimal, as in -0.50000. 1234567 still fits with its
    // point, while 12345678 no longer does and becomes "huge". Negative zero shows no sign.
    const struct {
        float value;
        const char* display;
    } cases[] = {
        {0.0f, "0.000000"},  {0.25f, "0.250000"}, {0.5f, "0.500000"}, {1.0f, "1.000000"},
        {1.5f, "1.500000"},  {-0.5f, "-0.50000"}, {0.7f, "0.699999"}, {0.9f, "0.899999"},
        {0.3f, "0.300000"},  {0.1f, "0.100000"},  {12.25f, "12.25000"}, {-0.0f, "0.000000"},
        {1234567.0f, "1234567."}, {12345678.0f, "huge"}, {-1e30f, "-huge"},
        {std::numeric_limits<float>::infinity(), "inf"}, {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        // Values are stored unclamped, so the infinities and NaN reach the display code as well.
        instance.setParameter(0, c.value);
        GuardedBuffer buffer(kVstMaxParamStrLen + 1);
        EXPECT_THAT_(instance.dispatch(effGetParamDisplay, 0, 0, buffer.data()) == 0);
        EXPECT_SAID_(buffer.text() == c.display, "shows " + quoted(buffer.text()) + " for " + c.display);
        EXPECT_SAID_(buffer.guardsIntact(), c.display);
    }
    return failures.str();
}

// Copies the float in the machine's own byte order; on a little-endian machine 1.5f gives 00 00 C0
// 3F.
std::vector<unsigned char> bytesOf(float value) {
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string checkChunks(const LibraryPtr& library) {
    Failures failures;
    PluginInstance instance(library);
    instance.setParameter(0, 1.5f);
    const std::vector<unsigned char> saved = instance.getChunk(false);
    EXPECT_THAT_((saved == std::vector<unsigned char>{0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_THAT_(instance.setChunk(saved, false) == 0);
    // The saved bytes held 1.5 unchanged, so the limit to 1.0 is applied when restoring, not when
    // saving.
    EXPECT_THAT_(instance.getParameter(0) == 1.0f);

    const struct {
        float stored;
        float restored;
    } clamps[] = {{-0.25f, 0.0f}, {2.0f, 1.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.0f, -0.0f}};
    for (const auto& c : clamps) {
        // Starts each case from 0.5, which is no expected result, so a restore that does nothing
        // is noticed.
        instance.setParameter(0, 0.5f);
        // The flag is true for 2.0 and 1.0 and false for the rest, so both kinds of chunk are
        // restored.
        EXPECT_THAT_(instance.setChunk(bytesOf(c.stored), c.stored > 0.5f) == 0);
        const float restored = instance.getParameter(0);
        // Compares bits because == treats -0.0 and 0.0 as equal, and the sign of zero must survive
        // the clamp.
        EXPECT_SAID_(identicalBits(restored, c.restored), std::to_string(c.stored) + " -> " + std::to_string(restored));
    }

    // A longer chunk: the first 4 bytes count.
    std::vector<unsigned char> longer = bytesOf(0.75f);
    // The added bytes are 0xFF, so a value read from anywhere but the first four bytes would not
    // be 0.75.
    longer.resize(16, 0xFF);
    EXPECT_THAT_(instance.setChunk(longer, false) == 0);
    EXPECT_THAT_(instance.getParameter(0) == 0.75f);

    // A missing or short chunk holds no value: refused, asym kept.
    const unsigned char three[3] = {0x00, 0x00, 0x80};
    for (VstIntPtr size : {3, 0, -1, -100}) {
        // The size must be tested as a signed number before any byte is read: the array holds only
        // three, and -1 taken as unsigned would look large enough.
        EXPECT_SAID_(instance.dispatch(effSetChunk, 0, size, const_cast<unsigned char*>(three)) == 0,
                     std::to_string(size));
        EXPECT_SAID_(instance.getParameter(0) == 0.75f, std::to_string(size));
    }
    // A null pointer is refused even when the size looks right.
    EXPECT_THAT_(instance.dispatch(effSetChunk, 0, 4, nullptr) == 0);
    EXPECT_THAT_(instance.dispatch(effSetChunk, 1, 16, nullptr) == 0);
    EXPECT_THAT_(instance.getParameter(0) == 0.75f);

    // Two saves: two blocks with the same bytes, bank and program alike; the
    // first stays readable until the next save.
    void* bank = nullptr;
    void* program = nullptr;
    // The plug-in stores the address of its own block in bank and answers the size in bytes. The
    // block stays the plug-in's, so nothing here frees it.
    EXPECT_THAT_(instance.dispatch(effGetChunk, 0, 0, &bank) == 4);
    // Copied now, so that the second save can be compared with what the first one held at the
    // time.
    const std::vector<unsigned char> bankBytes(static_cast<unsigned char*>(bank), static_cast<unsigned char*>(bank) + 4);
    // Changing the parameter and asking for its display must not touch the saved block: it still
    // holds 0.75, not 0.2.
    instance.setParameter(0, 0.2f);
    instance.dispatch(effGetParamDisplay, 0, 0, GuardedBuffer(9).data());
    EXPECT_THAT_(std::memcmp(bank, bytesOf(0.75f).data(), 4) == 0);
    // Back to the first value, so that both saves should hold the same bytes and differ only in
    // address.
    instance.setParameter(0, 0.75f);
    EXPECT_THAT_(instance.dispatch(effGetChunk, 1, 0, &program) == 4);
    EXPECT_THAT_(bank != program);
    EXPECT_THAT_(bankBytes == bytesOf(0.75f));
    EXPECT_THAT_(std::memcmp(program, bankBytes.data(), 4) == 0);
    EXPECT_THAT_(instance.dispatch(effGetChunk, 0, 0, nullptr) == 0);

    // Restoring into a new instance sets asym and leaves the program name.
    std::string name = "Saved name";
    // The name is given to the old instance only. The fresh one keeps "Default", since a chunk of
    // four bytes has no room for a name.
    instance.dispatch(effSetProgramName, 0, 0, name.data());
    PluginInstance fresh(library);
    EXPECT_THAT_(fresh.setChunk(bytesOf(0.3f), false) == 0);
    EXPECT_THAT_(fresh.getParameter(0) == 0.3f);
    GuardedBuffer freshName(kVstMaxProgNameLen + 1);
    fresh.dispatch(effGetProgramName, 0, 0, freshName.data());
    EXPECT_THAT_(freshName.text() == "Default");
    return failures.str();
}

std::string checkClose(const LibraryPtr& library) {
    Failures failures;
    auto first = std::make_unique<PluginInstance>(library);
    first->setParameter(0, 0.9f);
    std::string name = "First";
    first->dispatch(effSetProgramName, 0, 0, name.data());
    // Leaves saved chunks of both kinds outstanding, so that closing is tested with them present.
    first->getChunk(false);
    first->getChunk(true);
    EXPECT_THAT_(first->close() == 1);
    // Created only after the close, so a parameter or name left behind outside the instance would
    // show up here.
    PluginInstance second(library);
    EXPECT_THAT_(second.getParameter(0) == 0.5f);
    GuardedBuffer secondName(kVstMaxProgNameLen + 1);
    second.dispatch(effGetProgramName, 0, 0, secondName.data());
    EXPECT_THAT_(secondName.text() == "Default");
    return failures.str();
}

// The first double sample out of silence at Asym 0.5 is the guard value
// noise * 1.18e-17 of the seed itself; the map is strictly increasing, so
// the seed can be read back exactly.
std::uint32_t seedFromGuardValue(double value) {
    // The division rounds, so the result may miss the seed by one. Only a candidate that
    // multiplies back to exactly the same double is accepted; 0 means that none did.
    auto seed = static_cast<std::uint32_t>(std::llround(value / kGuardScale));
    for (std::uint32_t candidate : {seed, seed - 1, seed + 1}) {
        if (static_cast<double>(candidate) * kGuardScale == value) return candidate;
    }
    return 0;
}

// Reads the instance's two seeds by processing one silent frame at 0.5.
Seeds readSeeds(PluginInstance& instance) {
    vsthost::StereoSignal<double> silence;
    silence.resize(1);
    vsthost::StereoSignal<double> out;
    out.resize(1);
    // The guard value gives the plain seed only at Asym 0.5.
    instance.setParameter(0, 0.5f);
    // This moves the noise on by one frame, so an instance compared with the core afterwards must
    // be matched by afterOneSilentFrame.
    instance.processBlocks(silence, out, 1, {});
    return {seedFromGuardValue(out.left[0]), seedFromGuardValue(out.right[0])};
}

// The advance that readSeeds caused, applied to the core's copies.
Seeds afterOneSilentFrame(Seeds seeds) {
    ChannelState left;
    ChannelState right;
    left.noise = seeds.left;
    right.noise = seeds.right;
    const double zero[1] = {0.0};
    double sink[2][1];
    const double* inputs[2] = {zero, zero};
    double* outputs[2] = {sink[0], sink[1]};
    // Runs the same silent frame at the same Asym through the core. The output is thrown away;
    // only the advanced noise of the two channels is kept.
    processStereoDouble(inputs, outputs, 1, 0.5f, left, right);
    return {left.noise, right.noise};
}

template <typename Sample>
void compareWithCore(Failures& failures, const LibraryPtr& library, const char* label) {
    PluginInstance instance(library);
    // Must come before any other processing, because the seed can be read only from an instance's
    // first frame.
    const Seeds seeds = readSeeds(instance);
    // Also catches a failed read, which seedFromGuardValue reports as 0.
    failures.expect(seeds.left >= kSmallestSeed && seeds.right >= kSmallestSeed, __LINE__, "seeds read back");
    const auto input = testSignal<Sample>(3000);
    constexpr VstInt32 kBlock = 250;
    const auto expected = runCore(input, kBlock, kAutomation, afterOneSilentFrame(seeds));

    vsthost::StereoSignal<Sample> actual;
    actual.resize(input.frames());
    // Block by block, with a suspend/resume pause and empty or negative
    // blocks in between: none of them may change the state.
    std::size_t next = 0;
    const std::span<const vsthost::ParameterChange> changes(kAutomation);
    for (std::size_t start = 0, block = 0; start < input.frames(); start += kBlock, ++block) {
        // Changes due at or before this block are set before it is processed, and several may fall
        // on the same block.
        while (next < changes.size() && changes[next].block <= static_cast<std::int64_t>(block)) {
            instance.setParameter(0, changes[next].value);
            ++next;
        }
        vsthost::StereoSignal<Sample> in;
        // Needs a full block each time: 3000 frames make exactly 12 blocks of 250, so the end
        // iterator never passes the input.
        in.left.assign(input.left.begin() + start, input.left.begin() + start + kBlock);
        in.right.assign(input.right.begin() + start, input.right.begin() + start + kBlock);
        vsthost::StereoSignal<Sample> out;
        out.resize(kBlock);
        if (block == 4) {
            // The pause must keep the noise and filter-free comparison intact: any state reset
            // here would make the output differ from block 4 on.
            instance.suspend();
            instance.resume(44100.0f, kBlock);
        }
        if (block == 7) {
            // In place: outputs are the input arrays.
            Sample* channels[2] = {in.left.data(), in.right.data()};
            // The choice is made at compile time, so the call whose pointer type does not fit
            // Sample is never instantiated.
            if constexpr (sizeof(Sample) == 4) instance.effect().processReplacing(&instance.effect(), channels, channels, kBlock);
            else instance.effect().processDoubleReplacing(&instance.effect(), channels, channels, kBlock);
            // The input arrays now hold the processed block.
            out = in;
        } else {
            instance.processBlocks(in, out, kBlock, {});
        }
        Sample* channels[2] = {out.left.data(), out.right.data()};
        const auto before = out;
        // Both counts must write nothing. If one of them moved the noise on, that would show as a
        // difference from the core in the following block.
        for (VstInt32 frames : {0, -5}) {
            if constexpr (sizeof(Sample) == 4) instance.effect().processReplacing(&instance.effect(), channels, channels, frames);
            else instance.effect().processDoubleReplacing(&instance.effect(), channels, channels, frames);
        }
        failures.expect(firstDifference(before, out) < 0, __LINE__, std::string(label) + ": empty block wrote");
        std::copy(out.left.begin(), out.left.end(), actual.left.begin() + start);
        std::copy(out.right.begin(), out.right.end(), actual.right.begin() + start);
    }
    // Compared once over the whole signal, so the message gives the first frame that differs
    // across all blocks.
    const std::int64_t difference = firstDifference(expected, actual);
    failures.expect(difference < 0, __LINE__, std::string(label) + ": differs from the core at frame " +
                                                  std::to_string(difference));
}

std::string checkMatchesCore(const LibraryPtr& library) {
    Failures failures;
    compareWithCore<float>(failures, library, "32-bit");
    compareWithCore<double>(failures, library, "64-bit");
    return failures.str();
}

#if defined(_WIN32)
// The C library's rand lives per thread and starts afresh on each: the first
// instance made on a new thread draws 41 and 18467, the next 6334 and 26500.
// An old host's refusal draws nothing.
std::string checkFreshThreadSeeds(const LibraryPtr& library) {
    Failures failures;
    // A new thread is needed because the calling thread may have drawn from rand already. The
    // lambda writes to failures by reference, so join must come before the text is read.
    std::thread([&] {
        vsthost::setHostVersionAnswer(0);
        // Comes before the first instance on purpose: had the refusal used up a draw, the left
        // seed below would not match 41.
        failures.expect(library->entry()(vsthost::hostCallback) == nullptr, __LINE__, "old host refused");
        vsthost::setHostVersionAnswer(kVstVersion);
        PluginInstance first(library);
        const Seeds firstSeeds = readSeeds(first);
        // Unsigned subtraction wraps, so a draw of 41 gives the seed 4294967255.
        failures.expect(firstSeeds.left == 0u - 41u, __LINE__, "left seed " + std::to_string(firstSeeds.left));
        failures.expect(firstSeeds.right == 0u - 18467u, __LINE__, "right seed " + std::to_string(firstSeeds.right));
        PluginInstance second(library);
        const Seeds secondSeeds = readSeeds(second);
        // The thread's sequence simply runs on: the second instance takes the third and fourth
        // draws. Reading the first instance's seeds in between must not use rand.
        failures.expect(secondSeeds.left == 0u - 6334u && secondSeeds.right == 0u - 26500u, __LINE__,
                        "second instance seeds");
    }).join();
    return failures.str();
}
#endif

}  // namespace

const std::vector<PluginCheck>& pluginChecks() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row holds a name, a description and the function to run; a new check takes
    // effect only once it is listed here.
    static const std::vector<PluginCheck> checks = {
        {"aeffect-values", "a new instance's record: counts, flags 0x1030, 'vqzx', version 1, no delay",
         checkAEffectValues},
        {"both-entry-names", "VSTPluginMain and main are one address and each creates an instance",
         checkBothEntryNames},
        {"old-host-gets-null", "a host answering version 0 gets no instance", checkOldHostGetsNull},
        {"identity-texts", "names, vendor, product fit exactly-sized buffers; version 1000, category 1, tail 0, 2400",
         checkIdentityTexts},
        {"can-do-table", "three capabilities answer 1, near misses -1", checkCanDoTable},
        {"base-answers", "automation, properties, editor and unknown opcodes; resume asks no MIDI",
         checkBaseAnswers},
        {"program-requests", "no programs; the name cut to 24 characters", checkProgramRequests},
        {"parameter", "Asym stored unclamped; other indices ignored and read 0", checkParameter},
        {"display-fits-8-bytes", "the display table, truncated digits, bounded to 8 characters",
         checkDisplayTable},
        {"chunk-cases", "4-byte chunk, clamped restore, short/null chunks refused, blocks distinct",
         checkChunks},
        {"close-answers-one", "effClose answers 1; the next instance starts fresh", checkClose},
        {"matches-core", "blocks with automation, pauses, in-place and empty blocks equal the core bit for bit",
         checkMatchesCore},
#if defined(_WIN32)
        {"fresh-thread-seeds", "first instance on a new thread seeds 2^32-41 and 2^32-18467",
         checkFreshThreadSeeds},
#endif
    };
    return checks;
}

}  // namespace tavelmorine::test
