#pragma once

#include "effect_expectations.h"

namespace auhost::check {

// Scheduled changes of the effect's Asym parameter (global scope, element
// 0), at frames of the next render.
inline AudioUnitParameterEvent asymEvent(AUParameterEventType type) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = expected::kAsymID;
    event.eventType = type;
    return event;
}

inline AudioUnitParameterEvent immediateAsymEvent(UInt32 atFrame, float value) {
    AudioUnitParameterEvent event = asymEvent(kParameterEvent_Immediate);
    event.eventValues.immediate = {atFrame, value};
    return event;
}

inline AudioUnitParameterEvent rampedAsymEvent(SInt32 fromFrame, UInt32 frames, float startValue, float endValue) {
    AudioUnitParameterEvent event = asymEvent(kParameterEvent_Ramped);
    event.eventValues.ramp = {fromFrame, frames, startValue, endValue};
    return event;
}

}  // namespace auhost::check
