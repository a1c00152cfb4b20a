// Elements of a scope: parameter storage for every element, stream format and
// buffers for the input and output elements.
#pragma once

#include <atomic>
#include <memory>

#include "AUBuffer.h"
#include "au_platform.h"

class AUBase;
class AUIOElement;

class AUElement {
public:
    explicit AUElement(AUBase* audioUnit) : mAudioUnit(audioUnit) {}
    virtual ~AUElement();
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    // Parameter storage indexed by ID, 0 to count - 1, every value 0.
    void UseIndexedParameters(UInt32 numberOfParameters);
    UInt32 GetNumberOfParameters() const { return mParameterCount; }
    bool HasParameterID(AudioUnitParameterID id) const { return id < mParameterCount; }
    // Both throw kAudioUnitErr_InvalidParameter for an ID the element lacks.
    // The value is one 32-bit word: a set from any thread is seen by the next
    // render, as a plain store would be, without a data race.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

    // Element names are not used by this unit's elements.
    CFStringRef GetName() const { return nullptr; }

    // This element as an input or output element, or null: the render path
    // asks on every call, where a dynamic_cast would cost a type walk.
    virtual AUIOElement* AsIOElement() { return nullptr; }

protected:
    AUBase* mAudioUnit;

private:
    std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mParameters;
    UInt32 mParameterCount = 0;
};

class AUIOElement : public AUElement {
public:
    explicit AUIOElement(AUBase* audioUnit);
    AUIOElement* AsIOElement() override { return this; }

    const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
    void SetStreamFormat(const AudioStreamBasicDescription& format) { mStreamFormat = format; }
    UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }

    void AllocateBuffer(UInt32 maxFrames) { mIOBuffer.Allocate(NumberChannels(), maxFrames); }
    void DeallocateBuffer() { mIOBuffer.Deallocate(); }
    AudioBufferList& PrepareBuffer(UInt32 frames) { return mIOBuffer.PrepareBuffer(frames); }
    AudioBufferList& SetBufferList(const AudioBufferList& list) { return mIOBuffer.SetBufferList(list); }
    AudioBufferList& GetBufferList() const { return mIOBuffer.GetBufferList(); }

    // 2 channels, 44100 Hz, native 32-bit float, non-interleaved.
    static AudioStreamBasicDescription CanonicalFormat(Float64 sampleRate, UInt32 channels);

private:
    AudioStreamBasicDescription mStreamFormat;
    AUBufferList mIOBuffer;
};

// Where the input comes from: a render callback or a connected unit.
class AUInputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;

    void SetInputCallback(const AURenderCallbackStruct& callback);
    void SetConnection(const AudioUnitConnection& connection);
    const AudioUnitConnection& GetConnection() const { return mConnection; }
    bool IsActive() const { return mCallback.inputProc != nullptr || mConnection.sourceAudioUnit != nullptr; }

    // Fills the element's buffer list with frames of input. audio thread
    OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                       AudioUnitElement element, UInt32 frames);

private:
    AURenderCallbackStruct mCallback{nullptr, nullptr};
    AudioUnitConnection mConnection{nullptr, 0, 0};
};

class AUOutputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;
};
