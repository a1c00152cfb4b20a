#pragma once

// What the checker expects of this effect in particular: who it says it is,
// its record, its one parameter and how it shows it, its fixed answers, its
// state chunk, its seeds and how its audio recovers. The cases hold the
// rules every VST 2.4 effect must follow; the facts of this one are here,
// and nowhere else in the checker or the tests. Who it is comes from the
// product description, so the checker holds the built file to what the
// description promises; how it behaves is written out below.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "effect_info.h"
#include "vst2_abi.h"

namespace vsthost::check::expected {

// ---- Who it says it is

namespace product = tavelmorine::info;

inline constexpr const char (&kEffectName)[sizeof product::kEffectName] = product::kEffectName;
inline constexpr const char (&kVendor)[sizeof product::kVendorName] = product::kVendorName;
inline constexpr const char (&kProduct)[sizeof product::kProductName] = product::kProductName;
inline constexpr VstInt32 kVendorVersion = product::vst::kVendorVersion;
inline constexpr VstInt32 kUniqueID = product::vst::kUniqueID;
inline constexpr VstInt32 kCategory = kPlugCategEffect;

// A host that answers this to the version request (older than VST 2.0)
// gets no instance.
inline constexpr VstIntPtr kRefusedHostVersion = 0;

// ---- The record of a new instance

inline constexpr VstInt32 kNumPrograms = 0;
inline constexpr VstInt32 kNumParams = product::kParameterCount;
inline constexpr VstInt32 kNumInputs = product::vst::kNumInputs;
inline constexpr VstInt32 kNumOutputs = product::vst::kNumOutputs;
// Replacing and double replacing processing, state as a chunk, no editor.
inline constexpr VstInt32 kFlags = 0x1030;
inline constexpr VstInt32 kVersion = 1;
inline constexpr VstInt32 kInitialDelay = 0;

// ---- The parameter

struct Parameter {
    VstInt32 index;
    const char* name;
    const char* label;
    float minimum;  // a restored chunk is clamped into minimum..maximum
    float maximum;
    float defaultValue;  // what a new instance holds
};
// setParameter stores any value as given, outside the range too, except a
// NaN, which keeps the value before it (as a NaN chunk does).
inline constexpr const product::ParameterInfo& kAsymInfo = product::kParameters[product::kParameterAsym];
inline constexpr Parameter kAsym{product::kParameterAsym, kAsymInfo.name, kAsymInfo.label, kAsymInfo.minValue,
                                 kAsymInfo.maxValue, kAsymInfo.defaultValue};
// At this value the curve is off: the output is the input, with silence
// and near-silence replaced by the denormal guard's small values.
inline constexpr float kNeutralValue = 0.5f;

// The display: digits cut, never rounded, to 8 characters. (No NaN: the
// parameter never holds one.)
struct Display {
    float value;
    const char* text;
};
inline constexpr Display kDisplays[] = {
    {0.0f, "0.000000"},
    {0.25f, "0.250000"},
    {0.5f, "0.500000"},
    {1.0f, "1.000000"},
    {1.5f, "1.500000"},
    {-0.5f, "-0.50000"},
    {0.7f, "0.699999"},  // the float nearest 0.7 lies just below it
    {0.9f, "0.899999"},
    {0.3f, "0.300000"},
    {0.1f, "0.100000"},
    {12.25f, "12.25000"},
    {-0.0f, "0.000000"},
    {1234567.0f, "1234567."},
    {12345678.0f, "huge"},
    {-1e30f, "-huge"},
    {std::numeric_limits<float>::infinity(), "inf"},
    {-std::numeric_limits<float>::infinity(), "-inf"},
};

// ---- Texts and fixed answers

inline constexpr const char (&kDefaultProgramName)[sizeof product::vst::kDefaultProgramName] =
    product::vst::kDefaultProgramName;

// What a new instance writes for each text request, and answers.
struct Text {
    VstInt32 opcode;
    VstInt32 index;
    const char* text;
    VstIntPtr answer;
};
inline constexpr Text kTexts[] = {
    {effGetEffectName, 0, kEffectName, 1},           {effGetVendorString, 0, kVendor, 1},
    {effGetProductString, 0, kProduct, 1},           {effGetParamName, kAsym.index, kAsym.name, 0},
    {effGetParamLabel, kAsym.index, kAsym.label, 0}, {effGetProgramName, 0, kDefaultProgramName, 0},
};

// effCanDo answers 1 to exactly these texts and -1 to every other.
inline constexpr const auto& kCapabilities = product::vst::kCanDo;

// Requests with a fixed answer, whatever the instance went through.
struct Answer {
    const char* what;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    VstIntPtr answer;
};
inline constexpr Answer kFixedAnswers[] = {
    {"vendor version", effGetVendorVersion, 0, 0, kVendorVersion},
    {"category", effGetPlugCategory, 0, 0, kCategory},
    {"tail", effGetTailSize, 0, 0, 0},
    {"VST version", effGetVstVersion, 0, 0, kVstVersion},
    {"automatable, index 0", effCanBeAutomated, 0, 0, 1},
    {"automatable, index 1", effCanBeAutomated, 1, 0, 1},
    {"automatable, index -1", effCanBeAutomated, -1, 0, 1},
    {"automatable, index 1000", effCanBeAutomated, 1000, 0, 1},
    {"text to parameter", effString2Parameter, 0, 0, 0},
    {"parameter properties", effGetParameterProperties, 0, 0, 0},
    {"input properties", effGetInputProperties, 0, 0, 0},
    {"output properties", effGetOutputProperties, 0, 0, 0},
    {"speaker arrangement", effSetSpeakerArrangement, 0, 0, 0},
    {"bypass", effSetBypass, 0, 1, 0},
    {"process precision", effSetProcessPrecision, 0, kVstProcessPrecision64, 0},
    {"editor rectangle", effEditGetRect, 0, 0, 0},
    {"editor open", effEditOpen, 0, 0, 0},
    {"editor idle", effEditIdle, 0, 0, 0},
    {"editor close", effEditClose, 0, 0, 0},
    {"opcode 9", 9, 0, 0, 0},
    {"opcode 16", 16, 0, 0, 0},
    {"opcode 20", 20, 0, 0, 0},
    {"opcode 53", 53, 0, 0, 0},
    {"opcode 57", 57, 0, 0, 0},
    {"opcode 59", 59, 0, 0, 0},
    {"opcode 200", 200, 0, 0, 0},
    {"opcode 100000", 100000, 0, 0, 0},
    {"opcode -1", -1, 0, 0, 0},
};

// Host requests a resumed instance never makes: it takes no MIDI.
inline constexpr VstInt32 kHostRequestsNeverMade[] = {audioMasterWantMidi};

// ---- The state chunk

// The parameter as a 32-bit float in the processor's byte order, nothing
// else; bank and program chunks alike. Restoring reads the first bytes of a
// longer chunk, clamps the value into the parameter's range, and leaves the
// parameter as it was for a NaN, a shorter chunk or none.
inline constexpr std::size_t kChunkBytes = product::kChunkSize;

inline std::vector<unsigned char> chunkFor(float value) {
    std::vector<unsigned char> bytes(kChunkBytes);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Chunk bytes a project file might hold (little-endian, as on every x86
// build) and the parameter each gives a new instance.
struct ChunkFixture {
    unsigned char bytes[kChunkBytes];
    std::uint32_t parameterBits;
};
inline constexpr ChunkFixture kChunkFixtures[] = {
    {{0x00, 0x00, 0x00, 0x3F}, 0x3F000000u},  // 0.5
    {{0x00, 0x00, 0x80, 0x3F}, 0x3F800000u},  // 1
    {{0x00, 0x00, 0x00, 0x00}, 0x00000000u},  // 0
    {{0x9A, 0x99, 0x99, 0x3E}, 0x3E99999Au},  // the float nearest 0.3, kept
    {{0x00, 0x00, 0xC0, 0x3F}, 0x3F800000u},  // 1.5 clamps to 1
    {{0x00, 0x00, 0x80, 0xBE}, 0x00000000u},  // -0.25 clamps to 0
    {{0x00, 0x00, 0x80, 0x7F}, 0x3F800000u},  // +inf clamps to 1
    {{0x00, 0x00, 0x80, 0xFF}, 0x00000000u},  // -inf clamps to 0
    {{0x01, 0x00, 0x00, 0x00}, 0x00000001u},  // smallest subnormal, in range
    {{0xFF, 0xFF, 0x7F, 0x3F}, 0x3F7FFFFFu},  // 1 - 2^-24
    {{0x00, 0x00, 0xC0, 0x7F}, 0x3F000000u},  // NaN holds no value: the default stays
    {{0x01, 0x00, 0x80, 0xFF}, 0x3F000000u},  // a negative signalling NaN, likewise
};

// Every save hands out a new block; however often a host saves from one
// thread, at most this many stay alive.
inline constexpr std::uint64_t kChunkBlocksAlive = 2;

// ---- Audio

// Finite input within this peak gives finite, normal output at every
// setting; the curve has no clamp, and a float output still has headroom
// here.
inline constexpr double kFiniteInputPeak = 4.0;

// NaN input at full drive leaves NaN in the output for this many frames
// after the last NaN (the curve's history), then clears.
inline constexpr std::size_t kNaNTailFrames = 4;

// ---- Seeds

// Each instance seeds its left, then its right noise generator with 2^32
// minus the next draw of the creating thread's C library rand sequence.
constexpr std::uint32_t seedFromDraw(int draw) { return 0u - static_cast<std::uint32_t>(draw); }

// Silent input at the parameter's centre comes out as each generator's
// state times this scale (the denormal guard): the seed, given back.
inline constexpr double kSilenceScale = 1.18e-17;

// The first draws of a fresh rand sequence: msvcrt's on a new thread (each
// thread has its own, from the start), glibc's in a fresh process or after
// srand(1) (one sequence per process).
inline constexpr int kMsvcrtFreshDraws[] = {41, 18467, 6334, 26500};
inline constexpr int kGlibcFreshDraws[] = {1804289383, 846930886, 1681692777, 1714636915};
#if defined(_WIN32)
inline constexpr const int (&kFreshDraws)[4] = kMsvcrtFreshDraws;
#else
inline constexpr const int (&kFreshDraws)[4] = kGlibcFreshDraws;
#endif

}  // namespace vsthost::check::expected
