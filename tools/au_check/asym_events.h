#pragma once

#include "effect_expectations.h"

namespace auhost::check {

// Scheduled changes of the effect's Asym parameter (global scope), at frames
// of the next render.
inline AudioUnitParameterEvent immediateAsymEvent(UInt32 atFrame, float value) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = expected::kAsymID;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.bufferOffset = atFrame;
    event.eventValues.immediate.value = value;
    return event;
}

inline AudioUnitParameterEvent rampedAsymEvent(SInt32 fromFrame, UInt32 frames, float startValue, float endValue) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = expected::kAsymID;
    event.eventType = kParameterEvent_Ramped;
    event.eventValues.ramp.startBufferOffset = fromFrame;
    event.eventValues.ramp.durationInFrames = frames;
    event.eventValues.ramp.startValue = startValue;
    event.eventValues.ramp.endValue = endValue;
    return event;
}

}  // namespace auhost::check
