// A small Audio Unit host: loads a component by path, registers its entry
// with the Component Manager, and drives instances through the AudioUnit
// calls, each of which reaches the entry as ComponentParameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "macho_loader.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

// The loaded module and its Component Manager registration.
class LoadedComponent {
public:
    // Null and a message when the file or its entry is missing.
    static std::unique_ptr<LoadedComponent> load(const std::string& path, const std::string& entryName,
                                                 const ComponentDescription& description, std::string& error);
    ~LoadedComponent();
    LoadedComponent(const LoadedComponent&) = delete;
    LoadedComponent& operator=(const LoadedComponent&) = delete;

    Component component() const { return mComponent; }
    ComponentRoutineUPP entry() const { return mEntry; }
    const ComponentDescription& description() const { return mDescription; }

private:
    LoadedComponent() = default;
    void* mModule = nullptr;
    MachOImage* mImage = nullptr;  // the macOS build, mapped by our loader
    ComponentRoutineUPP mEntry = nullptr;
    Component mComponent = nullptr;
    ComponentDescription mDescription{};
};

// Where the unit's input comes from; called from the unit's render.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                          AudioBufferList& buffers) = 0;
};

// Non-interleaved channels of a whole signal, handed out block by block.
class SignalInput : public InputSource {
public:
    explicit SignalInput(std::vector<std::vector<float>> channels) : mChannels(std::move(channels)) {}
    OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                  AudioBufferList& buffers) override;
    void rewind() { mPosition = 0; }
    // Report every block as silent (the input's own judgement, not checked).
    bool reportSilence = false;
    UInt32 calls = 0;
    UInt32 lastFrames = 0;

private:
    std::vector<std::vector<float>> mChannels;
    std::size_t mPosition = 0;
};

// An AudioBufferList with its own sample memory, one buffer per channel.
class HostBuffers {
public:
    HostBuffers(UInt32 channels, UInt32 maxFrames);
    // frames per buffer; with nullData the unit is asked to supply the memory.
    AudioBufferList& prepare(UInt32 frames, bool nullData = false);
    AudioBufferList& list() { return *reinterpret_cast<AudioBufferList*>(mList.data()); }
    float* channel(UInt32 index) { return mSamples[index].data(); }
    // The buffer the unit delivered into (may be the unit's own).
    const float* delivered(UInt32 index);

private:
    std::vector<std::max_align_t> mList;
    std::vector<std::vector<float>> mSamples;
};

class HostedAudioUnit {
public:
    static OSStatus open(const LoadedComponent& component, std::unique_ptr<HostedAudioUnit>& unit);
    ~HostedAudioUnit();
    HostedAudioUnit(const HostedAudioUnit&) = delete;
    HostedAudioUnit& operator=(const HostedAudioUnit&) = delete;

    AudioUnit unit() const { return mUnit; }
    OSStatus close();
    long version() const { return GetComponentVersion(mUnit); }

    OSStatus getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float& value) const;
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float value);
    OSStatus propertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                          Boolean& writable) const;
    template <typename T>
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value) const {
        UInt32 size = sizeof value;
        return AudioUnitGetProperty(mUnit, id, scope, element, &value, &size);
    }
    template <typename T>
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value) {
        return AudioUnitSetProperty(mUnit, id, scope, element, &value, sizeof value);
    }

    // The class-info dictionary; the caller releases it.
    OSStatus saveClassInfo(CFPropertyListRef& state) const;
    OSStatus restoreClassInfo(CFPropertyListRef state);

    // Canonical non-interleaved float formats on input and output.
    OSStatus setFormats(double sampleRate, UInt32 inputChannels, UInt32 outputChannels);
    OSStatus initialize() { return AudioUnitInitialize(mUnit); }
    OSStatus uninitialize() { return AudioUnitUninitialize(mUnit); }
    OSStatus reset() { return AudioUnitReset(mUnit, kAudioUnitScope_Global, 0); }
    OSStatus setBypass(bool bypass);
    OSStatus setInPlace(bool inPlace);
    OSStatus attachInput(InputSource* source);
    OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
        return AudioUnitScheduleParameters(mUnit, events, count);
    }
    // One block; the time stamp advances by the frames rendered.
    OSStatus render(AudioUnitRenderActionFlags& flags, UInt32 frames, AudioBufferList& buffers);

private:
    explicit HostedAudioUnit(AudioUnit unit) : mUnit(unit) {}
    static OSStatus inputCallback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                  UInt32 bus, UInt32 frames, AudioBufferList* data);
    AudioUnit mUnit;
    double mSampleTime = 0.0;
};

// Default registration of the Tavelmorine component.
ComponentDescription tavelmorineDescription();

// A four-character code as text, "aufx".
std::string fourCharText(OSType code);

}  // namespace auhost
