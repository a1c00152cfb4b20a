/*
 * Wraps one component instance and turns the host's steps into Audio Unit calls, handing result
 * codes back instead of throwing. Formats, bypass, in-place mode, saved state and the input
 * callback all travel as properties. A render call stamps the block with a running sample time,
 * and the unit fetches its input through inputCallback, which forwards to the attached source.
 */
#include "hosted_audio_unit.h"

namespace auhost {

OSStatus HostedAudioUnit::open(const LoadedComponent& component, std::unique_ptr<HostedAudioUnit>& unit) {
    ComponentInstance instance = nullptr;
    const OSErr result = OpenAComponent(component.component(), &instance);
    if (result != noErr) return result;
    // Reached only on success, so a failed open leaves the caller's pointer as it was. Any unit
    // held there before is destroyed, and so closed.
    unit.reset(new HostedAudioUnit(instance));
    return noErr;
}

HostedAudioUnit::~HostedAudioUnit() { close(); }

OSStatus HostedAudioUnit::close() {
    // Makes a second close harmless, which matters because the destructor closes again after an
    // explicit call.
    if (unit_ == nullptr) return noErr;
    const OSErr result = CloseComponent(unit_);
    // Cleared even when closing failed, so the instance is never closed twice.
    unit_ = nullptr;
    return result;
}

OSStatus HostedAudioUnit::getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       float& value) const {
    return AudioUnitGetParameter(unit_, id, scope, element, &value);
}

OSStatus HostedAudioUnit::setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       float value) {
    // The final 0 is the offset in frames: the value applies from the start of the next block.
    return AudioUnitSetParameter(unit_, id, scope, element, value, 0);
}

OSStatus HostedAudioUnit::propertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& size, Boolean& writable) const {
    return AudioUnitGetPropertyInfo(unit_, id, scope, element, &size, &writable);
}

OSStatus HostedAudioUnit::saveClassInfo(CFPropertyListRef& state) const {
    // Cleared first, so an old reference is not mistaken for the result of a failed call.
    state = nullptr;
    return getProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

OSStatus HostedAudioUnit::restoreClassInfo(CFPropertyListRef state) {
    return setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

// With non-interleaved audio the byte counts describe one channel's buffer. Stereo therefore still
// has 4 bytes per frame, not 8, and only mChannelsPerFrame changes.
AudioStreamBasicDescription canonicalFormat(double sampleRate, UInt32 channels) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}

OSStatus HostedAudioUnit::setFormats(double sampleRate, UInt32 inputChannels, UInt32 outputChannels) {
    // The input side goes first; if it is refused, the output format is left untouched.
    if (OSStatus result =
            setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, canonicalFormat(sampleRate, inputChannels)))
        return result;
    return setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, canonicalFormat(sampleRate, outputChannels));
}

OSStatus HostedAudioUnit::setBypass(bool bypass) {
    // Widened because the property's value is a 32-bit integer, and passing a bool would send the
    // wrong size.
    const UInt32 value = bypass;
    return setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value);
}

OSStatus HostedAudioUnit::setInPlace(bool inPlace) {
    const UInt32 value = inPlace;
    return setProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, value);
}

OSStatus HostedAudioUnit::inputCallback(void* refCon, AudioUnitRenderActionFlags* flags,
                                        const AudioTimeStamp* timeStamp, UInt32, UInt32 frames, AudioBufferList* data) {
    // The cast is valid because attachInput registers the pointer as an InputSource, already
    // converted from the derived class.
    return static_cast<InputSource*>(refCon)->fill(*flags, *timeStamp, frames, *data);
}

OSStatus HostedAudioUnit::attachInput(InputSource* source) {
    // A null source registers a null callback, which disconnects the input. The source is not
    // owned here and must outlive every render that may call it.
    const AURenderCallbackStruct callback{source ? &HostedAudioUnit::inputCallback : nullptr, source};
    return setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

OSStatus HostedAudioUnit::render(AudioUnitRenderActionFlags& flags, UInt32 frames, AudioBufferList& buffers) {
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime_;
    // Declares only the sample time valid; the other clock fields stay zero.
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    const OSStatus result = AudioUnitRender(unit_, &flags, &timeStamp, 0, frames, &buffers);
    // Time advances only for delivered blocks. After a good block of 512 the clock reads 512, and
    // a refused one leaves it there for the next attempt.
    if (result == noErr) sampleTime_ += frames;
    return result;
}

}  // namespace auhost
