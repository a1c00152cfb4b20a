/*
 * Turns typed Audio Unit calls into component calls. The C functions below pass their selector and
 * arguments to callUnit, which builds a ComponentCall on the stack, fills its slots through
 * storeSlot with the unit first, and hands the record to CallComponentDispatch. The dispatcher's
 * result goes back to the caller unchanged. No state is kept between calls, and output pointers
 * travel in slots, so results are written straight to the caller's memory.
 */
#include "audio_unit_calls.h"

#include <cstring>

namespace {

// A ComponentParameters record with room for this call's arguments.
template <std::size_t argumentCount>
struct ComponentCall {
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    UInt32 padding;
    // Slot 0 holds the unit. A property read has five arguments, so its record has six slots.
    long params[1 + argumentCount];
};

// Copies the value's bytes instead of converting it, so a Float32 keeps its bit pattern; a cast to
// long would turn 0.5 into 0. Clearing the slot first leaves the upper bytes zero for 4-byte
// values.
template <typename T>
void storeSlot(long& slot, T value) {
    static_assert(sizeof(T) <= sizeof(long));
    slot = 0;
    std::memcpy(&slot, &value, sizeof value);  // low bytes of the slot
}

template <typename... Arguments>
OSStatus callUnit(AudioUnit unit, SInt16 what, Arguments... arguments) {
    // Value-initialised, so flags and padding are zero.
    ComponentCall<sizeof...(Arguments)> call{};
    // The record is passed on by cast, so its slots must start where ComponentParameters expects
    // them.
    static_assert(offsetof(decltype(call), params) == offsetof(ComponentParameters, params));
    call.what = what;
    // Excludes the unit's slot: with 8-byte longs, five arguments give 40.
    call.paramSize = static_cast<UInt8>(sizeof...(Arguments) * sizeof(long));
    storeSlot(call.params[0], unit);
    // The comma fold runs left to right, so the arguments fill slots 1, 2 and so on in the order
    // they were passed; that order must match the selector's.
    std::size_t slot = 1;
    (storeSlot(call.params[slot++], arguments), ...);
    return CallComponentDispatch(reinterpret_cast<ComponentParameters*>(&call));
}

}  // namespace

extern "C" {

OSStatus AudioUnitInitialize(AudioUnit unit) { return callUnit(unit, kAudioUnitInitializeSelect); }

OSStatus AudioUnitUninitialize(AudioUnit unit) { return callUnit(unit, kAudioUnitUninitializeSelect); }

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable) {
    return callUnit(unit, kAudioUnitGetPropertyInfoSelect, id, scope, element, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, UInt32* ioDataSize) {
    return callUnit(unit, kAudioUnitGetPropertySelect, id, scope, element, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* inData, UInt32 inDataSize) {
    return callUnit(unit, kAudioUnitSetPropertySelect, id, scope, element, inData, inDataSize);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
    return callUnit(unit, kAudioUnitGetParameterSelect, id, scope, element, outValue);
}

// The value is deduced as Float32 and is not promoted to double, so it occupies the low 4 bytes of
// its slot.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 bufferOffsetInFrames) {
    return callUnit(unit, kAudioUnitSetParameterSelect, id, scope, element, value, bufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, UInt32 count) {
    return callUnit(unit, kAudioUnitScheduleParametersSelect, events, count);
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element) {
    return callUnit(unit, kAudioUnitResetSelect, scope, element);
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    return callUnit(unit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames,
                    ioData);
}

}  // extern "C"
