// The layouts hosts and the system depend on, checked against the
// declarations of the cross build (x86-64, LP64). Compiled, never linked.
#include <cstddef>

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

static_assert(sizeof(Boolean) == 1 && sizeof(OSStatus) == 4 && sizeof(OSErr) == 2 && sizeof(OSType) == 4);
static_assert(sizeof(ComponentResult) == 4 && sizeof(CFIndex) == 8 && sizeof(CFTypeID) == 8);
// flags and paramSize take a byte each, so what sits at 2; the LP64 padding field then moves the
// argument slots from 4 to 8.
static_assert(offsetof(ComponentParameters, what) == 2 && offsetof(ComponentParameters, params) == 8);
static_assert(sizeof(ComponentDescription) == 20);
static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(offsetof(AudioStreamBasicDescription, mFormatID) == 8);
static_assert(offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);
static_assert(offsetof(AudioBuffer, mData) == 8 && sizeof(AudioBuffer) == 16);
// The buffer count is followed by 4 bytes of alignment, so a list of n buffers needs 8 + 16n
// bytes; sizeof covers just one.
static_assert(offsetof(AudioBufferList, mBuffers) == 8 && sizeof(AudioBufferList) == 24);
static_assert(sizeof(SMPTETime) == 24 && offsetof(SMPTETime, mHours) == 16);
// Four 8-byte fields put the SMPTE record at 32, and its 24 bytes put mFlags at 56.
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32 && offsetof(AudioTimeStamp, mFlags) == 56);
static_assert(sizeof(AudioTimeStamp) == 64);
// The 52-byte name is padded to 56 because a pointer needs 8-byte alignment; clumpID follows at
// 64.
static_assert(offsetof(AudioUnitParameterInfo, unitName) == 56 && offsetof(AudioUnitParameterInfo, clumpID) == 64);
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == 72 && offsetof(AudioUnitParameterInfo, unit) == 80);
static_assert(offsetof(AudioUnitParameterInfo, minValue) == 84 && offsetof(AudioUnitParameterInfo, flags) == 96);
// flags ends at 100; the pointer members' alignment rounds the size up to 104.
static_assert(sizeof(AudioUnitParameterInfo) == 104);
static_assert(sizeof(AURenderCallbackStruct) == 16 && sizeof(AudioUnitConnection) == 16);
static_assert(sizeof(AudioUnitParameterEvent) == 32 && offsetof(AudioUnitParameterEvent, eventValues) == 16);
static_assert(offsetof(AudioUnitParameterEvent, eventValues.ramp.endValue) == 28);
static_assert(sizeof(AUChannelInfo) == 4 && sizeof(AUPreset) == 16);
// One CFIndex plus five pointers gives 48; the value callbacks have no hash, hence 40.
static_assert(sizeof(CFDictionaryKeyCallBacks) == 48 && sizeof(CFDictionaryValueCallBacks) == 40);
