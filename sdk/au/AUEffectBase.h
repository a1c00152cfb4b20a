// An effect with one kernel per channel: the kernel list, bypass, in-place
// processing, and the render that drives the kernels.
#pragma once

#include <vector>

#include "AUBase.h"

class AUEffectBase;

// Processes one channel; created by the effect's NewKernel, owned and deleted
// by the effect's kernel list.
class AUKernelBase {
public:
    explicit AUKernelBase(AUEffectBase* audioUnit) : mAudioUnit(audioUnit) {}
    virtual ~AUKernelBase() = default;
    AUKernelBase(const AUKernelBase&) = delete;
    AUKernelBase& operator=(const AUKernelBase&) = delete;

    // any thread, not during render
    virtual void Reset() {}
    // frames samples of one channel, channelCount floats apart; source and
    // destination may be the same memory. audio thread
    virtual void Process(const Float32* source, Float32* destination, UInt32 frames, UInt32 channelCount,
                         bool& ioSilence) = 0;

    void SetChannelNum(UInt32 channel) { mChannelNum = channel; }
    UInt32 GetChannelNum() const { return mChannelNum; }

protected:
    AUEffectBase* mAudioUnit;
    UInt32 mChannelNum = 0;
};

class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(ComponentInstance instance, bool inProcessesInPlace = true);
    ~AUEffectBase() override;

    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;

    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, Boolean& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* inData, UInt32 inDataSize) override;

    virtual AUKernelBase* NewKernel() { return nullptr; }

    // The global parameters, for the kernels. audio thread
    using AUBase::GetParameter;
    using AUBase::SetParameter;
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const { return Globals()->GetParameter(id); }
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) { Globals()->SetParameter(id, value); }

    Float64 GetSampleRate() const { return GetOutput(0)->GetStreamFormat().mSampleRate; }
    UInt32 GetNumberOfChannels() const { return GetOutput(0)->NumberChannels(); }
    bool ProcessesInPlace() const { return mProcessesInPlace; }
    void SetProcessesInPlace(bool inPlace) { mProcessesInPlace = inPlace; }
    bool IsBypassEffect() const { return mBypassEffect; }
    void SetBypassEffect(bool bypass) { mBypassEffect = bypass; }

    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                    UInt32 frames) override;
    // Runs every kernel over one piece of the block.
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                        AudioBufferList& outBuffer, UInt32 frames);
    // Whether the input reports silence, and has for longer than the unit's
    // latency and tail. Counts the frames. audio thread
    bool IsInputSilent(AudioUnitRenderActionFlags actionFlags, UInt32 frames);

protected:
    void ReallocateBuffers() override;
    void DeallocateBuffers() override;

    std::vector<AUKernelBase*> mKernelList;

private:
    void DeleteKernels();
    OSStatus ProcessPiece(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& input,
                          AudioBufferList& output, UInt32 start, UInt32 frames);

    bool mProcessesInPlace;
    bool mBypassEffect = false;
    bool mBlockInputSilent = false;
    UInt32 mSilentFrames = 0;
    AUBufferListShape mInputPiece;
    AUBufferListShape mOutputPiece;
};
