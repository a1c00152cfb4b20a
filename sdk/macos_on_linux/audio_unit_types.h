// Types, records and constants of the Audio Unit (version 2) interface, as
// laid out on macOS. Stand-in for the AudioUnit/CoreAudio framework headers.
#pragma once

#include <cstddef>

#include "component_manager.h"
#include "core_foundation.h"

extern "C" {

typedef ComponentInstance AudioUnit;
typedef ComponentInstance AudioComponentInstance;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

// Selectors of the Audio Unit component calls; arguments after the instance.
enum : SInt16 {
    kAudioUnitRange = 0x0000,
    kAudioUnitInitializeSelect = 0x0001,           // none
    kAudioUnitUninitializeSelect = 0x0002,         // none
    kAudioUnitGetPropertyInfoSelect = 0x0003,      // ID, scope, element, UInt32* size, Boolean* writable
    kAudioUnitGetPropertySelect = 0x0004,          // ID, scope, element, void* data, UInt32* ioSize
    kAudioUnitSetPropertySelect = 0x0005,          // ID, scope, element, const void* data, UInt32 size
    kAudioUnitGetParameterSelect = 0x0006,         // ID, scope, element, Float32* value
    kAudioUnitSetParameterSelect = 0x0007,         // ID, scope, element, Float32 value, UInt32 offset
    kAudioUnitResetSelect = 0x0009,                // scope, element
    kAudioUnitAddPropertyListenerSelect = 0x000A,  // ID, proc, refCon
    kAudioUnitRemovePropertyListenerSelect = 0x000B,
    kAudioUnitRenderSelect = 0x000E,               // flags*, time stamp*, bus, frames, AudioBufferList*
    kAudioUnitAddRenderNotifySelect = 0x000F,      // proc, refCon
    kAudioUnitRemoveRenderNotifySelect = 0x0010,   // proc, refCon
    kAudioUnitScheduleParametersSelect = 0x0011,   // const AudioUnitParameterEvent*, UInt32 count
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
    kAudioUnitComplexRenderSelect = 0x0013,
    kAudioUnitProcessSelect = 0x0014,
    kAudioUnitProcessMultipleSelect = 0x0015,
};

enum : AudioUnitScope {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    kAudioUnitScope_Group = 3,
    kAudioUnitScope_Part = 4,
    kAudioUnitScope_Note = 5,
    kAudioUnitScope_Layer = 6,
    kAudioUnitScope_LayerItem = 7,
};

enum : AudioUnitPropertyID {
    kAudioUnitProperty_ClassInfo = 0,               // CFPropertyListRef (a dictionary), global
    kAudioUnitProperty_MakeConnection = 1,          // AudioUnitConnection, input
    kAudioUnitProperty_SampleRate = 2,              // Float64
    kAudioUnitProperty_ParameterList = 3,           // AudioUnitParameterID[]
    kAudioUnitProperty_ParameterInfo = 4,           // AudioUnitParameterInfo; element = parameter ID
    kAudioUnitProperty_FastDispatch = 5,            // function pointer; element = selector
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
    kAudioUnitProperty_InPlaceProcessing = 29,      // UInt32
    kAudioUnitProperty_ElementName = 30,
    kAudioUnitProperty_PresentPreset = 36,          // AUPreset
};

enum : OSStatus {
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    kAudioUnitErr_Initialized = -10849,
    kAudioUnitErr_InvalidOfflineRender = -10848,
    kAudioUnitErr_Unauthorized = -10847,
};

enum : AudioUnitRenderActionFlags {
    kAudioUnitRenderAction_PreRender = 1u << 2,
    kAudioUnitRenderAction_PostRender = 1u << 3,
    kAudioUnitRenderAction_OutputIsSilence = 1u << 4,  // the buffers hold silence
    kAudioOfflineUnitRenderAction_Preflight = 1u << 5,
    kAudioOfflineUnitRenderAction_Render = 1u << 6,
    kAudioOfflineUnitRenderAction_Complete = 1u << 7,
    kAudioUnitRenderAction_PostRenderError = 1u << 8,
    kAudioUnitRenderAction_DoNotCheckRenderArgs = 1u << 9,
};

typedef UInt32 AudioUnitParameterUnit;
enum : AudioUnitParameterUnit {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_CustomUnit = 26,
};

typedef UInt32 AudioUnitParameterOptions;
enum : AudioUnitParameterOptions {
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

typedef struct AudioUnitParameterInfo {
    char name[52];                    // UTF-8, NUL-terminated
    CFStringRef unitName;             // custom unit only
    UInt32 clumpID;
    CFStringRef cfNameString;         // released by the host only with CFNameRelease
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
} AudioUnitParameterInfo;

enum : AudioFormatID { kAudioFormatLinearPCM = 0x6C70636D };  // 'lpcm'
enum : AudioFormatFlags {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    kAudioFormatFlagsAreAllClear = 1u << 31,
    kAudioFormatFlagsNativeEndian = 0,  // little-endian x86
    kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked,
};

typedef struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;  // 0
} AudioStreamBasicDescription;

typedef struct AudioBuffer {
    UInt32 mNumberChannels;  // interleaved channels in this buffer
    UInt32 mDataByteSize;
    void* mData;
} AudioBuffer;

typedef struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];  // mNumberBuffers entries follow
} AudioBufferList;

typedef struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
} SMPTETime;

enum : UInt32 {
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
    kAudioTimeStampRateScalarValid = 1u << 2,
    kAudioTimeStampWordClockTimeValid = 1u << 3,
    kAudioTimeStampSMPTETimeValid = 1u << 4,
};

typedef struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
} AudioTimeStamp;

typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);

typedef struct AURenderCallbackStruct {
    AURenderCallback inputProc;  // null removes the callback
    void* inputProcRefCon;
} AURenderCallbackStruct;

typedef struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;  // null removes the connection
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
} AudioUnitConnection;

typedef UInt32 AUParameterEventType;
enum : AUParameterEventType { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };

typedef struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union {
        struct {
            SInt32 startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;  // frame of the block at which the value takes effect
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
} AudioUnitParameterEvent;

typedef struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
} AUChannelInfo;

typedef struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
} AUPreset;

enum : OSType { kAudioUnitType_Effect = 0x61756678 };  // 'aufx'

}  // extern "C"

// Layouts that hosts depend on, LP64 (x86-64) and 32-bit.
constexpr bool kAudioUnitLayoutLP64 = sizeof(void*) == 8;
static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(offsetof(AudioStreamBasicDescription, mFormatID) == 8);
static_assert(offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);
static_assert(offsetof(AudioStreamBasicDescription, mReserved) == 36);
static_assert(offsetof(AudioBuffer, mData) == 8);
static_assert(sizeof(AudioBuffer) == (kAudioUnitLayoutLP64 ? 16 : 12));
static_assert(offsetof(AudioBufferList, mBuffers) == (kAudioUnitLayoutLP64 ? 8 : 4));
static_assert(sizeof(AudioBufferList) == (kAudioUnitLayoutLP64 ? 24 : 16));
static_assert(sizeof(SMPTETime) == 24 && offsetof(SMPTETime, mHours) == 16);
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32 && offsetof(AudioTimeStamp, mFlags) == 56);
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(offsetof(AudioUnitParameterInfo, unitName) == (kAudioUnitLayoutLP64 ? 56 : 52));
static_assert(offsetof(AudioUnitParameterInfo, clumpID) == (kAudioUnitLayoutLP64 ? 64 : 56));
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == (kAudioUnitLayoutLP64 ? 72 : 60));
static_assert(offsetof(AudioUnitParameterInfo, unit) == (kAudioUnitLayoutLP64 ? 80 : 64));
static_assert(offsetof(AudioUnitParameterInfo, minValue) == (kAudioUnitLayoutLP64 ? 84 : 68));
static_assert(offsetof(AudioUnitParameterInfo, defaultValue) == (kAudioUnitLayoutLP64 ? 92 : 76));
static_assert(offsetof(AudioUnitParameterInfo, flags) == (kAudioUnitLayoutLP64 ? 96 : 80));
static_assert(sizeof(AudioUnitParameterInfo) == (kAudioUnitLayoutLP64 ? 104 : 84));
static_assert(sizeof(AURenderCallbackStruct) == (kAudioUnitLayoutLP64 ? 16 : 8));
static_assert(offsetof(AudioUnitConnection, destInputNumber) == (kAudioUnitLayoutLP64 ? 12 : 8));
static_assert(sizeof(AudioUnitConnection) == (kAudioUnitLayoutLP64 ? 16 : 12));
static_assert(sizeof(AudioUnitParameterEvent) == 32);
static_assert(offsetof(AudioUnitParameterEvent, eventValues) == 16);
static_assert(offsetof(AudioUnitParameterEvent, eventValues.ramp.endValue) == 28);
static_assert(offsetof(AudioUnitParameterEvent, eventValues.immediate.value) == 20);
static_assert(sizeof(AUChannelInfo) == 4);
static_assert(sizeof(AUPreset) == (kAudioUnitLayoutLP64 ? 16 : 8));
