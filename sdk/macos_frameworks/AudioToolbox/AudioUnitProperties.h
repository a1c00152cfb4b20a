// The Audio Unit properties and the records they carry, as the component
// uses them. Declarations with the framework's own names and layouts, for
// building the macOS component where the framework's headers are not
// installed.
#pragma once

#include <AudioToolbox/AUComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kAudioUnitProperty_ClassInfo = 0,       // CFPropertyListRef (a dictionary), global
    kAudioUnitProperty_MakeConnection = 1,  // AudioUnitConnection, input
    kAudioUnitProperty_SampleRate = 2,      // Float64
    kAudioUnitProperty_ParameterList = 3,   // AudioUnitParameterID[]
    kAudioUnitProperty_ParameterInfo = 4,   // AudioUnitParameterInfo; element = parameter ID
    kAudioUnitProperty_FastDispatch = 5,
    kAudioUnitProperty_CPULoad = 6,
    kAudioUnitProperty_StreamFormat = 8,            // AudioStreamBasicDescription
    kAudioUnitProperty_ElementCount = 11,           // UInt32
    kAudioUnitProperty_Latency = 12,                // Float64 seconds, global
    kAudioUnitProperty_SupportedNumChannels = 13,   // AUChannelInfo[]
    kAudioUnitProperty_MaximumFramesPerSlice = 14,  // UInt32, global
    kAudioUnitProperty_ParameterValueStrings = 16,  // CFArrayRef; element = parameter ID
    kAudioUnitProperty_TailTime = 20,               // Float64 seconds
    kAudioUnitProperty_BypassEffect = 21,           // UInt32 boolean
    kAudioUnitProperty_LastRenderError = 22,        // OSStatus
    kAudioUnitProperty_SetRenderCallback = 23,      // AURenderCallbackStruct, input
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_RenderQuality = 26,
    kAudioUnitProperty_InPlaceProcessing = 29,  // UInt32
    kAudioUnitProperty_ElementName = 30,
    kAudioUnitProperty_PresentPreset = 36,  // AUPreset
};

typedef UInt32 AudioUnitParameterUnit;
enum {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_CustomUnit = 26,
};

typedef UInt32 AudioUnitParameterOptions;
enum {
    kAudioUnitParameterFlag_CFNameRelease = 1u << 4,  // the host releases cfNameString
    kAudioUnitParameterFlag_OmitFromPresets = 1u << 13,
    kAudioUnitParameterFlag_PlotHistory = 1u << 14,
    kAudioUnitParameterFlag_MeterReadOnly = 1u << 15,
    kAudioUnitParameterFlag_HasClump = 1u << 20,
    kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
    kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22,
    kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
    kAudioUnitParameterFlag_NonRealTime = 1u << 24,
    kAudioUnitParameterFlag_CanRamp = 1u << 25,
    kAudioUnitParameterFlag_ExpertMode = 1u << 26,
    kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

struct AudioUnitParameterInfo {
    char name[52];         // UTF-8, NUL-terminated
    CFStringRef unitName;  // custom unit only
    UInt32 clumpID;
    CFStringRef cfNameString;  // released by the host only with CFNameRelease
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};
typedef struct AudioUnitParameterInfo AudioUnitParameterInfo;

struct AURenderCallbackStruct {
    AURenderCallback inputProc;  // null removes the callback
    void* inputProcRefCon;
};
typedef struct AURenderCallbackStruct AURenderCallbackStruct;

struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;  // null removes the connection
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};
typedef struct AudioUnitConnection AudioUnitConnection;

struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
};
typedef struct AUChannelInfo AUChannelInfo;

struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
};
typedef struct AUPreset AUPreset;

#ifdef __cplusplus
}
#endif
