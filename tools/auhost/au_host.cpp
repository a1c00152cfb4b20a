/*
 * Loads an Audio Unit component from a shared object or a Mach-O image, registers its entry point
 * and drives instances of it block by block. Audio is pulled: render() hands the output list and a
 * time stamp to AudioUnitRender, the unit calls back through inputCallback() into the attached
 * InputSource, and the result is read through HostBuffers::delivered(). A LoadedComponent owns the
 * code an open unit runs, so it has to outlive the HostedAudioUnit made from it.
 */
#include "au_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "effect_info.h"
#include "macho_loader.h"

namespace auhost {

// The object is created before anything is opened, so an early return lets its destructor release
// whatever was acquired up to then. On failure the result is null and error holds the reason.
std::unique_ptr<LoadedComponent> LoadedComponent::load(const std::string& path, const std::string& entryName,
                                                       const ComponentDescription& description, std::string& error) {
    std::unique_ptr<LoadedComponent> loaded(new LoadedComponent);
    void* symbol = nullptr;
    if (machoIsImagePath(path.c_str())) {
        // The macOS build itself: a .component bundle or its Mach-O image.
        char reason[512];
        loaded->mImage = machoOpen(path.c_str(), reason, sizeof reason);
        if (loaded->mImage == nullptr) {
            error = reason;
            return nullptr;
        }
        symbol = machoSymbol(loaded->mImage, entryName.c_str());
    } else {
        // RTLD_NOW makes unresolved symbols fail here, with a message, instead of at a first call
        // in the middle of rendering.
        loaded->mModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded->mModule == nullptr) {
            error = dlerror();
            return nullptr;
        }
        symbol = dlsym(loaded->mModule, entryName.c_str());
    }
    if (symbol == nullptr) {
        error = "no " + entryName + " in " + path;
        return nullptr;
    }
    loaded->mEntry = reinterpret_cast<ComponentRoutineUPP>(symbol);
    // Stored before registering, because RegisterComponent is given the address of the member and
    // not of the caller's argument.
    loaded->mDescription = description;
    loaded->mComponent = RegisterComponent(&loaded->mDescription, loaded->mEntry, 0, nullptr, nullptr, nullptr);
    if (loaded->mComponent == nullptr) {
        error = "registration failed";
        return nullptr;
    }
    return loaded;
}

// The registration goes first, while the entry it refers to is still mapped; the module or image
// is released afterwards.
LoadedComponent::~LoadedComponent() {
    if (mComponent) UnregisterComponent(mComponent);
    if (mModule) dlclose(mModule);
    if (mImage) machoClose(mImage);
}

// Every channel reads the same span of the signal, and mPosition moves on once after the loop.
// Past the end the samples are zero: with 1000 samples and blocks of 512, the second call copies
// 488 samples and pads 24.
OSStatus SignalInput::fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp&, UInt32 frames,
                           AudioBufferList& buffers) {
    ++calls;
    lastFrames = frames;
    // Bounded by both counts, so buffers beyond the source's channels are left as they came.
    for (UInt32 i = 0; i < buffers.mNumberBuffers && i < mChannels.size(); ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        auto* samples = static_cast<float*>(buffer.mData);
        const std::vector<float>& source = mChannels[i];
        for (UInt32 frame = 0; frame < frames; ++frame) {
            const std::size_t position = mPosition + frame;
            samples[frame] = position < source.size() ? source[position] : 0.0f;
        }
    }
    mPosition += frames;
    if (reportSilence) flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

// The list ends in a variable-length array, so its storage is computed by hand, in max_align_t
// units to keep it aligned. The +1 makes up for the division rounding down: 40 bytes in units of
// 32 gives 1, plus 1, so 64 bytes. At least one AudioBuffer is allowed for even with zero
// channels.
HostBuffers::HostBuffers(UInt32 channels, UInt32 maxFrames)
    : mList((offsetof(AudioBufferList, mBuffers) + std::max<UInt32>(channels, 1) * sizeof(AudioBuffer)) /
                sizeof(std::max_align_t) +
            1),
      mSamples(channels, std::vector<float>(maxFrames)) {
    list().mNumberBuffers = channels;
}

// Call this before each render, since the unit may have replaced the data pointers during the last
// one. frames must not exceed the constructor's maxFrames, as the sample memory is not resized
// here.
AudioBufferList& HostBuffers::prepare(UInt32 frames, bool nullData) {
    AudioBufferList& buffers = list();
    buffers.mNumberBuffers = static_cast<UInt32>(mSamples.size());
    for (UInt32 i = 0; i < buffers.mNumberBuffers; ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
        buffer.mData = nullData ? nullptr : mSamples[i].data();
    }
    return buffers;
}

// Reads the pointer from the list and not from mSamples, so it also finds memory the unit supplied
// itself. The next prepare() overwrites that pointer.
const float* HostBuffers::delivered(UInt32 index) {
    return static_cast<const float*>((&list().mBuffers[0])[index].mData);
}

// unit is replaced only when the component opened; on failure it keeps what it held.
OSStatus HostedAudioUnit::open(const LoadedComponent& component, std::unique_ptr<HostedAudioUnit>& unit) {
    ComponentInstance instance = nullptr;
    const OSErr result = OpenAComponent(component.component(), &instance);
    if (result != noErr) return result;
    unit.reset(new HostedAudioUnit(instance));
    return noErr;
}

HostedAudioUnit::~HostedAudioUnit() { close(); }

// Clearing mUnit makes a second call a no-op, so an explicit close() followed by the destructor
// closes the instance once. It is cleared even when CloseComponent reports an error.
OSStatus HostedAudioUnit::close() {
    if (mUnit == nullptr) return noErr;
    const OSErr result = CloseComponent(mUnit);
    mUnit = nullptr;
    return result;
}

OSStatus HostedAudioUnit::getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       float& value) const {
    return AudioUnitGetParameter(mUnit, id, scope, element, &value);
}

OSStatus HostedAudioUnit::setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       float value) {
    return AudioUnitSetParameter(mUnit, id, scope, element, value, 0);
}

OSStatus HostedAudioUnit::propertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& size, Boolean& writable) const {
    return AudioUnitGetPropertyInfo(mUnit, id, scope, element, &size, &writable);
}

OSStatus HostedAudioUnit::saveClassInfo(CFPropertyListRef& state) const {
    // A getter that fails without writing then leaves null and not a stale reference for the
    // caller to release.
    state = nullptr;
    return getProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

OSStatus HostedAudioUnit::restoreClassInfo(CFPropertyListRef state) {
    return setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

OSStatus HostedAudioUnit::setFormats(double sampleRate, UInt32 inputChannels, UInt32 outputChannels) {
    auto canonical = [sampleRate](UInt32 channels) {
        AudioStreamBasicDescription format{};
        format.mSampleRate = sampleRate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
        // Non-interleaved formats describe one channel's buffer, so a frame is 4 bytes whatever
        // the channel count.
        format.mBytesPerPacket = 4;
        format.mFramesPerPacket = 1;
        format.mBytesPerFrame = 4;
        format.mChannelsPerFrame = channels;
        format.mBitsPerChannel = 32;
        return format;
    };
    if (OSStatus result = setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                                      canonical(inputChannels)))
        return result;
    return setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, canonical(outputChannels));
}

OSStatus HostedAudioUnit::setBypass(bool bypass) {
    // Widened because setProperty() sends sizeof value bytes, and the property is a UInt32, not a
    // one-byte bool.
    const UInt32 value = bypass;
    return setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value);
}

OSStatus HostedAudioUnit::setInPlace(bool inPlace) {
    const UInt32 value = inPlace;
    return setProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, value);
}

// refCon is the InputSource pointer stored by attachInput(), so the cast restores exactly the type
// that was erased.
OSStatus HostedAudioUnit::inputCallback(void* refCon, AudioUnitRenderActionFlags* flags,
                                        const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                                        AudioBufferList* data) {
    return static_cast<InputSource*>(refCon)->fill(*flags, *timeStamp, frames, *data);
}

// A null source sends a null callback, which detaches the input. The unit keeps a bare pointer, so
// the source must stay alive while rendering can reach it.
OSStatus HostedAudioUnit::attachInput(InputSource* source) {
    const AURenderCallbackStruct callback{source ? &HostedAudioUnit::inputCallback : nullptr, source};
    return setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

OSStatus HostedAudioUnit::render(AudioUnitRenderActionFlags& flags, UInt32 frames, AudioBufferList& buffers) {
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = mSampleTime;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    const OSStatus result = AudioUnitRender(mUnit, &flags, &timeStamp, 0, frames, &buffers);
    // A failed block does not move the clock, so a retry carries the same time: blocks of 512
    // start at 0, 512, 1024. reset() leaves this clock running.
    if (result == noErr) mSampleTime += frames;
    return result;
}

ComponentDescription tavelmorineDescription() {
    return ComponentDescription{tavelmorine::info::au::kComponentType, tavelmorine::info::au::kComponentSubType,
                                tavelmorine::info::au::kComponentManufacturer, 0, 0};
}

std::string fourCharText(OSType code) {
    std::string text(4, ' ');
    // The highest byte comes first: 0x61756678 is shifted by 24, 16, 8 and 0 and gives "aufx".
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

}  // namespace auhost
