// The Tavelmorine Audio Unit effect: one parameter, "Asym", and one channel
// kernel per channel running the saturator, noise guard and dither.
#pragma once

#include "AUEffectBase.h"
#include "core/channel_state.h"

class Tavelmorine : public AUEffectBase {
public:
    explicit Tavelmorine(ComponentInstance instance);
    ~Tavelmorine() override = default;

    // any thread; never change after construction
    OSStatus Version() override;
    bool SupportsTail() override { return true; }

    // any thread, not during render; the host serialises these
    OSStatus Initialize() override;
    AUKernelBase* NewKernel() override;

    // any thread
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, Boolean& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override;
    Float64 GetLatency() override;
    Float64 GetTailTime() override;

    // audio thread: the whole render, kernels included, with flush-to-zero
    // and denormals-are-zero on
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                    UInt32 frames) override;

    // One channel: the saturator with its history, the noise guard and the
    // extended-precision dither, on samples channelCount floats apart.
    class TavelmorineKernel : public AUKernelBase {
    public:
        explicit TavelmorineKernel(AUEffectBase* audioUnit) : AUKernelBase(audioUnit) {}
        ~TavelmorineKernel() override = default;

        // any thread, not during render
        void Reset() override;
        // audio thread; source may equal destination
        void Process(const Float32* source, Float32* destination, UInt32 frames, UInt32 channelCount,
                     bool& ioSilence) override;

    private:
        tavelmorine::ChannelState mState;
    };
};
