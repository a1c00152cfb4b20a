// An Audio Unit instance driven as a host drives it: every AudioUnit call
// reaches the component's entry as ComponentParameters.
#pragma once

#include <memory>

#include "input_source.h"
#include "loaded_component.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

// The canonical format of an effect unit's buses: 32-bit float in native
// byte order, one buffer per channel.
AudioStreamBasicDescription canonicalFormat(double sampleRate, UInt32 channels);

class HostedAudioUnit {
public:
    static OSStatus open(const LoadedComponent& component, std::unique_ptr<HostedAudioUnit>& unit);
    ~HostedAudioUnit();
    HostedAudioUnit(const HostedAudioUnit&) = delete;
    HostedAudioUnit& operator=(const HostedAudioUnit&) = delete;

    AudioUnit unit() const { return unit_; }
    OSStatus close();
    long version() const { return GetComponentVersion(unit_); }

    OSStatus getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float& value) const;
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float value);
    OSStatus propertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                          Boolean& writable) const;
    template <typename T>
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value) const {
        UInt32 size = sizeof value;
        return AudioUnitGetProperty(unit_, id, scope, element, &value, &size);
    }
    template <typename T>
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value) {
        return AudioUnitSetProperty(unit_, id, scope, element, &value, sizeof value);
    }

    // The class-info dictionary; the caller releases it.
    OSStatus saveClassInfo(CFPropertyListRef& state) const;
    OSStatus restoreClassInfo(CFPropertyListRef state);

    // Canonical non-interleaved float formats on input and output.
    OSStatus setFormats(double sampleRate, UInt32 inputChannels, UInt32 outputChannels);
    OSStatus initialize() { return AudioUnitInitialize(unit_); }
    OSStatus uninitialize() { return AudioUnitUninitialize(unit_); }
    OSStatus reset() { return AudioUnitReset(unit_, kAudioUnitScope_Global, 0); }
    OSStatus setBypass(bool bypass);
    OSStatus setInPlace(bool inPlace);
    OSStatus attachInput(InputSource* source);
    OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
        return AudioUnitScheduleParameters(unit_, events, count);
    }
    // One block; the time stamp advances by the frames rendered.
    OSStatus render(AudioUnitRenderActionFlags& flags, UInt32 frames, AudioBufferList& buffers);  // audio thread

private:
    explicit HostedAudioUnit(AudioUnit unit) : unit_(unit) {}
    static OSStatus inputCallback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                  UInt32 bus, UInt32 frames, AudioBufferList* data);  // audio thread
    AudioUnit unit_;
    double sampleTime_ = 0.0;
};

}  // namespace auhost
