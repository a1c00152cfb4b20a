// Types, records and constants of the Audio Unit (version 2) interface, as
// laid out on macOS: the framework declarations of sdk/macos_frameworks, on
// the Linux CoreFoundation and Component Manager.
#pragma once

#include <cstddef>

#include "component_manager.h"
#include "core_foundation.h"

#include <AudioToolbox/AudioToolbox.h>

// Layouts that hosts depend on, LP64 (x86-64) and 32-bit.
constexpr bool kAudioUnitLayoutLP64 = sizeof(void*) == 8;
// One Float64 and eight 32-bit fields make 40 bytes, with no pointer to vary between the two
// models.
static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(offsetof(AudioStreamBasicDescription, mFormatID) == 8);
static_assert(offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);
static_assert(offsetof(AudioStreamBasicDescription, mReserved) == 36);
static_assert(offsetof(AudioBuffer, mData) == 8);
// Two 32-bit fields precede the pointer, so only the pointer's own width changes the size: 8 + 8
// or 8 + 4.
static_assert(sizeof(AudioBuffer) == (kAudioUnitLayoutLP64 ? 16 : 12));
static_assert(offsetof(AudioBufferList, mBuffers) == (kAudioUnitLayoutLP64 ? 8 : 4));
// With 4-byte pointers the list needs no padding after the count: 4 + 12 = 16.
static_assert(sizeof(AudioBufferList) == (kAudioUnitLayoutLP64 ? 24 : 16));
static_assert(sizeof(SMPTETime) == 24 && offsetof(SMPTETime, mHours) == 16);
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32 && offsetof(AudioTimeStamp, mFlags) == 56);
static_assert(sizeof(AudioTimeStamp) == 64);
// 52 is already a multiple of 4, so the 32-bit layout has no gap after name; LP64 adds 4 bytes to
// reach 56.
static_assert(offsetof(AudioUnitParameterInfo, unitName) == (kAudioUnitLayoutLP64 ? 56 : 52));
static_assert(offsetof(AudioUnitParameterInfo, clumpID) == (kAudioUnitLayoutLP64 ? 64 : 56));
// LP64 also pads after clumpID, from 68 to 72; in 32-bit the string reference follows directly at
// 60.
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == (kAudioUnitLayoutLP64 ? 72 : 60));
static_assert(offsetof(AudioUnitParameterInfo, unit) == (kAudioUnitLayoutLP64 ? 80 : 64));
static_assert(offsetof(AudioUnitParameterInfo, minValue) == (kAudioUnitLayoutLP64 ? 84 : 68));
static_assert(offsetof(AudioUnitParameterInfo, defaultValue) == (kAudioUnitLayoutLP64 ? 92 : 76));
static_assert(offsetof(AudioUnitParameterInfo, flags) == (kAudioUnitLayoutLP64 ? 96 : 80));
// The last field ends at 84 in 32-bit, which is the size; in LP64 it ends at 100 and is padded to
// 104.
static_assert(sizeof(AudioUnitParameterInfo) == (kAudioUnitLayoutLP64 ? 104 : 84));
static_assert(sizeof(AURenderCallbackStruct) == (kAudioUnitLayoutLP64 ? 16 : 8));
static_assert(offsetof(AudioUnitConnection, destInputNumber) == (kAudioUnitLayoutLP64 ? 12 : 8));
static_assert(sizeof(AudioUnitConnection) == (kAudioUnitLayoutLP64 ? 16 : 12));
// The event holds no pointers, so one set of numbers serves both models: 16 bytes of header and a
// 16-byte union sized by ramp.
static_assert(sizeof(AudioUnitParameterEvent) == 32);
static_assert(offsetof(AudioUnitParameterEvent, eventValues) == 16);
static_assert(offsetof(AudioUnitParameterEvent, eventValues.ramp.endValue) == 28);
// Shares its bytes with ramp.durationInFrames, so eventType has to tell which member is meant.
static_assert(offsetof(AudioUnitParameterEvent, eventValues.immediate.value) == 20);
static_assert(sizeof(AUChannelInfo) == 4);
// LP64 pads the 4-byte number to 8 before the name reference.
static_assert(sizeof(AUPreset) == (kAudioUnitLayoutLP64 ? 16 : 8));
