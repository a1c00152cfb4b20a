// The Tavelmorine Audio Unit effect: one parameter, "Asym", and one channel
// kernel per channel running the saturator, noise guard and dither.
#pragma once

#include "AUEffectBase.h"
#include "core/channel_state.h"

class Tavelmorine : public AUEffectBase {
public:
    explicit Tavelmorine(ComponentInstance instance);
    ~Tavelmorine() override = default;

    OSStatus Version() override;
    OSStatus Initialize() override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, Boolean& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override;
    Float64 GetLatency() override;
    Float64 GetTailTime() override;
    bool SupportsTail() override { return true; }
};
