#pragma once

// The VST 2.4 binary interface as hosts see it: the AEffect record, the
// callback types, and the numbers both sides agree on. Written from the
// interface's public layout facts; every layout fact is pinned in
// vst2_abi_layout_check.cpp.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows hosts call the plug-in with cdecl (the caller pops the
// arguments) and may hand over a stack aligned to only 4 bytes.
#define VSTCALLBACK __cdecl
#define VST_HOST_ENTRY __attribute__((force_align_arg_pointer))
#else
// x64 Windows ignores cdecl; System V has one convention and a 16-byte stack.
#define VSTCALLBACK
#define VST_HOST_ENTRY
#endif

#if defined(_WIN32)
#define VST_EXPORT extern "C" __declspec(dllexport)
#else
#define VST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
// Pointer-sized signed integer: 32 bits on x86, 64 bits on x86-64 (never long).
using VstIntPtr = std::intptr_t;

struct AEffect;

// Host callback: effect (may be null), opcode, index, value, ptr, opt.
typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                     VstIntPtr value, void* ptr, float opt);
// Plug-in dispatcher: the same shape as the host callback.
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt);
// Old accumulating process: adds into the outputs.
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
// Replacing process in double precision.
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
// Parameter write: index, normalised value.
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
// Parameter read: index; answers the normalised value.
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);
// Entry point a host looks up as VSTPluginMain (or main): null refuses.
typedef AEffect*(VSTCALLBACK* VstPluginMainProc)(audioMasterCallback audioMaster);

// 'VstP', the first field of every AEffect.
inline constexpr VstInt32 kEffectMagic = 0x56737450;
// Answer to effGetVstVersion, and a 2.4 host's answer to audioMasterVersion.
inline constexpr VstInt32 kVstVersion = 2400;

// Four characters as one int32, the first in the most significant byte.
constexpr VstInt32 fourCharacterCode(char a, char b, char c, char d) {
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// The record a plug-in hands to its host. Natural alignment on every target.
struct AEffect {
    VstInt32 magic;                                  // kEffectMagic
    AEffectDispatcherProc dispatcher;                // host -> plug-in requests by opcode
    AEffectProcessProc process;                      // deprecated accumulating process
    AEffectSetParameterProc setParameter;            // host writes a parameter
    AEffectGetParameterProc getParameter;            // host reads a parameter
    VstInt32 numPrograms;                            // programs the plug-in announces
    VstInt32 numParams;                              // parameters the plug-in announces
    VstInt32 numInputs;                              // audio input channels
    VstInt32 numOutputs;                             // audio output channels
    VstInt32 flags;                                  // effFlags* bits
    VstIntPtr resvd1;                                // the host's; keep 0
    VstIntPtr resvd2;                                // the host's; keep 0
    VstInt32 initialDelay;                           // latency in samples
    VstInt32 realQualities;                          // deprecated, 0
    VstInt32 offQualities;                           // deprecated, 0
    float ioRatio;                                   // deprecated, 1.0
    void* object;                                    // the plug-in's own object
    void* user;                                      // the host's own pointer
    VstInt32 uniqueID;                               // four-character identity code
    VstInt32 version;                                // plug-in version
    AEffectProcessProc processReplacing;             // single-precision replacing process
    AEffectProcessDoubleProc processDoubleReplacing; // double-precision replacing process
    char future[56];                                 // zero
};

// AEffect::flags.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,           // has its own window
    effFlagsCanReplacing = 1 << 4,        // processReplacing is valid
    effFlagsProgramChunks = 1 << 5,       // state travels through effGetChunk/effSetChunk
    effFlagsIsSynth = 1 << 8,             // an instrument, not an effect
    effFlagsNoSoundInStop = 1 << 9,       // silent when the transport stops
    effFlagsCanDoubleReplacing = 1 << 12, // processDoubleReplacing is valid
};

// Dispatcher opcodes (host -> plug-in). Numbers left out are deprecated.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,                    // after creation; answer ignored
    effClose = 1,                   // destroy; AEffect invalid afterwards; answer 1
    effSetProgram = 2,              // value = program number
    effGetProgram = 3,              // answer = current program number
    effSetProgramName = 4,          // ptr = text, at most kVstMaxProgNameLen characters
    effGetProgramName = 5,          // ptr = buffer of kVstMaxProgNameLen + 1
    effGetParamLabel = 6,           // index, ptr = buffer for the unit text
    effGetParamDisplay = 7,         // index, ptr = buffer for the value text
    effGetParamName = 8,            // index, ptr = buffer for the name
    effSetSampleRate = 10,          // opt = sample rate
    effSetBlockSize = 11,           // value = largest block size
    effMainsChanged = 12,           // value 0 = suspend, otherwise resume
    effEditGetRect = 13,            // ptr = ERect** to fill; answer 1 if there is an editor
    effEditOpen = 14,               // ptr = parent window
    effEditClose = 15,              // close the editor
    effEditIdle = 19,               // editor idle time
    effGetChunk = 23,               // index 0 bank / else program; ptr = void** out; answer = byte count
    effSetChunk = 24,               // index as above; value = byte count; ptr = data
    effProcessEvents = 25,          // ptr = VstEvents*
    effCanBeAutomated = 26,         // index; answer 1 or 0
    effString2Parameter = 27,       // index, ptr = text; answer 1 if handled
    effGetProgramNameIndexed = 29,  // index, ptr = buffer; answer 1 if the program exists
    effGetInputProperties = 33,     // index, ptr = VstPinProperties*; answer 1 if filled
    effGetOutputProperties = 34,    // index, ptr = VstPinProperties*; answer 1 if filled
    effGetPlugCategory = 35,        // answer = VstPlugCategory
    effSetSpeakerArrangement = 42,  // value = input arrangement*, ptr = output arrangement*
    effSetBypass = 44,              // value 1 = bypass; answer 1 if handled
    effGetEffectName = 45,          // ptr = buffer of kVstMaxEffectNameLen + 1; answer 1
    effGetVendorString = 47,        // ptr = buffer of kVstMaxVendorStrLen + 1; answer 1
    effGetProductString = 48,       // ptr = buffer of kVstMaxProductStrLen + 1; answer 1
    effGetVendorVersion = 49,       // answer = vendor version
    effVendorSpecific = 50,         // free for vendors
    effCanDo = 51,                  // ptr = NUL-terminated text; answer 1 yes, 0 cannot tell, -1 no
    effGetTailSize = 52,            // answer = tail in samples (0 = default)
    effGetParameterProperties = 56, // index, ptr = properties record; answer 1 if filled
    effGetVstVersion = 58,          // answer = kVstVersion
    effStartProcess = 71,           // processing is about to start
    effStopProcess = 72,            // processing has stopped
    effSetProcessPrecision = 77,    // value = VstProcessPrecision; answer 1 if handled
};

// Host callback opcodes (plug-in -> host) that this layer uses.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0, // index = parameter, opt = value
    audioMasterVersion = 1,  // answer = host's VST version: 2400, or 0 for a pre-2 host
    audioMasterWantMidi = 6, // plug-in wants MIDI events
};

// effGetPlugCategory answers.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0, // category not given
    kPlugCategEffect = 1,  // audio effect
    kPlugCategSynth = 2,   // instrument
};

// effSetProcessPrecision values.
enum VstProcessPrecision : VstInt32 {
    kVstProcessPrecision32 = 0, // processReplacing
    kVstProcessPrecision64 = 1, // processDoubleReplacing
};

// Text limits in characters; the host's buffer holds one more for the NUL.
enum VstStringConstants : VstInt32 {
    kVstMaxParamStrLen = 8,     // parameter label, display and name
    kVstMaxProgNameLen = 24,    // program name
    kVstMaxEffectNameLen = 32,  // effect name
    kVstMaxVendorStrLen = 64,   // vendor string
    kVstMaxProductStrLen = 64,  // product string
};

// Editor rectangle (effEditGetRect).
struct ERect {
    VstInt16 top;    // pixels
    VstInt16 left;   // pixels
    VstInt16 bottom; // pixels
    VstInt16 right;  // pixels
};
