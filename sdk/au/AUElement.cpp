/*
 * Holds an element's parameter values and stream format, and gives an input element its audio
 * source. Parameters must be laid out by UseIndexedParameters before they are read or set. An
 * input draws from either a callback or a connected unit: installing one removes the other, and
 * PullInput relies on that when it chooses.
 */
#include "AUElement.h"

AUElement::~AUElement() = default;

// The new array is complete before it replaces the old one. All values start again at 0, including
// those set earlier.
void AUElement::UseIndexedParameters(UInt32 numberOfParameters) {
    auto parameters = std::make_unique<std::atomic<AudioUnitParameterValue>[]>(numberOfParameters);
    for (UInt32 i = 0; i < numberOfParameters; ++i) parameters[i].store(0.0f, std::memory_order_relaxed);
    mParameters = std::move(parameters);
    mParameterCount = numberOfParameters;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const {
    if (!HasParameterID(id)) throw static_cast<OSStatus>(kAudioUnitErr_InvalidParameter);
    // Atomic access lets another thread change a value during render. Relaxed order suffices
    // because each value stands alone; nothing is promised about the order in which two parameters
    // become visible.
    return mParameters[id].load(std::memory_order_relaxed);
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    if (!HasParameterID(id)) throw static_cast<OSStatus>(kAudioUnitErr_InvalidParameter);
    mParameters[id].store(value, std::memory_order_relaxed);
}

AUIOElement::AUIOElement(AUBase* audioUnit) : AUElement(audioUnit), mStreamFormat(CanonicalFormat(44100.0, 2)) {}

AudioStreamBasicDescription AUIOElement::CanonicalFormat(Float64 sampleRate, UInt32 channels) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // Non-interleaved sizes describe one channel's buffer, so a frame is 4 bytes for any number of
    // channels.
    format.mBytesPerPacket = sizeof(Float32);
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = sizeof(Float32);
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}

void AUInputElement::SetInputCallback(const AURenderCallbackStruct& callback) {
    mCallback = callback;
    // Setting a null callback leaves an existing connection in place.
    if (callback.inputProc != nullptr) mConnection = AudioUnitConnection{nullptr, 0, 0};
}

void AUInputElement::SetConnection(const AudioUnitConnection& connection) {
    mConnection = connection;
    if (connection.sourceAudioUnit != nullptr) mCallback = AURenderCallbackStruct{nullptr, nullptr};
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                                   AudioUnitElement element, UInt32 frames) {
    if (!IsActive()) return kAudioUnitErr_NoConnection;
    // Done on every pull, since the last source or an in-place render may have left the list
    // pointing elsewhere. The source may fill these buffers or substitute its own.
    AudioBufferList& list = PrepareBuffer(frames);
    if (mCallback.inputProc != nullptr)
        return mCallback.inputProc(mCallback.inputProcRefCon, &ioActionFlags, &timeStamp, element, frames, &list);
    return AudioUnitRender(mConnection.sourceAudioUnit, &ioActionFlags, &timeStamp, mConnection.sourceOutputNumber,
                           frames, &list);
}
