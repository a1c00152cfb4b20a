// The Audio Unit protocol: elements and parameters, properties, formats,
// initialization, saved state and the render call, reaching the effect's
// overrides.
#pragma once

#include <vector>

#include "AUScope.h"
#include "ComponentBase.h"
#include "cf_object.h"

class AUBase : public ComponentBase, public AUElementCreator {
public:
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;

    AUBase(ComponentInstance instance, UInt32 numberInputElements, UInt32 numberOutputElements,
           UInt32 numberGroupElements = 0, UInt32 numberPartElements = 0);
    ~AUBase() override;

    void PostConstructor() override { CreateElements(); }
    void PreDestructor() override { DoCleanup(); }

    // Creates the elements that do not exist yet.
    void CreateElements();
    std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement element) override;

    // Lifecycle, as the selectors drive it. any thread, never during render
    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoReset(AudioUnitScope scope, AudioUnitElement element);
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);
    bool IsInitialized() const { return mInitialized; }

    // Properties: the standard ones here, anything else through the virtual
    // GetPropertyInfo / GetProperty / SetProperty of the subclasses.
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& outDataSize, Boolean& outWritable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* outData);
    OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* inData, UInt32 inDataSize);
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& outDataSize, Boolean& outWritable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* outData);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* inData, UInt32 inDataSize);

    // Parameters.
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);
    virtual OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings);
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& outValue);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffsetInFrames);

    // The class-info dictionary.
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    virtual OSStatus RestoreState(CFPropertyListRef plist);

    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }

    // Formats: which ones the elements accept, and the change itself.
    virtual bool ValidFormat(AudioUnitScope scope, AudioUnitElement element,
                             const AudioStreamBasicDescription& format);
    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previous,
                                        const AudioStreamBasicDescription& format);
    // The host's table of channel configurations; none declared means any.
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);

    AUScope& GetScope(AudioUnitScope scope);  // throws kAudioUnitErr_InvalidScope
    AUElement* Globals() const { return mGlobal.GetElement(0); }
    AUInputElement* GetInput(AudioUnitElement element) const;
    AUOutputElement* GetOutput(AudioUnitElement element) const;
    AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);  // throws
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

    // Rendering. DoRender checks the call, hands the block to Render and
    // delivers the output element's buffers to the host's list. audio thread
    OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp, UInt32 bus,
                      UInt32 frames, AudioBufferList& ioData);
    virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                            UInt32 frames);
    // Parameter changes for the next render, at frame offsets into its block.
    virtual OSStatus ScheduleParameter(const AudioUnitParameterEvent* events, UInt32 count);

    // Every selector other than open, for the object in storage.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, AUBase* This);

protected:
    static constexpr UInt32 kMaxScheduledEvents = 256;
    struct ScheduledEvent {
        AUElement* element;
        AudioUnitParameterID id;
        AudioUnitParameterValue value;
        UInt32 offset;    // frame of the block where the value takes effect
        UInt32 sequence;  // keeps events at one offset in the host's order
    };
    // The scheduled events sorted by offset; stays valid until the block ends.
    ScheduledEvent* SortScheduledEvents(UInt32& count);
    void ClearScheduledEvents() { mScheduledEvents.clear(); }

    // The element buffers sized for the current formats and frame maximum.
    virtual void ReallocateBuffers();
    virtual void DeallocateBuffers();

private:
    OSStatus GetPresentPreset(AUPreset& preset) const;
    OSStatus SetPresentPreset(const AUPreset& preset);
    void WriteParameterData(std::vector<UInt8>& data, AudioUnitScope scope);

    AUScope mGlobal;
    AUScope mInput;
    AUScope mOutput;
    AUScope mGroup;
    AUScope mPart;
    UInt32 mInitialInputs;
    UInt32 mInitialOutputs;
    UInt32 mInitialGroups;
    UInt32 mInitialParts;
    bool mElementsCreated = false;
    bool mInitialized = false;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    SInt32 mPresentPresetNumber = -1;
    std::vector<ScheduledEvent> mScheduledEvents;  // capacity reserved at construction
    CFObject<CFStringRef> mPresentPresetName;
};
