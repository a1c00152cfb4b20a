/*
 * Runs an Audio Unit behind the render loop's stereo interface. Construction loads the component
 * and opens an instance, and prepare must then run before any block, since it creates the buffers.
 * For each block the input pointers are stored, the unit pulls them through fill while rendering,
 * and the result is copied out. Refused steps become HostError through check.
 */
#include "au_stereo_processor.h"

#include <algorithm>
#include <cstring>

#include "au_host_error.h"

namespace auhost {

OSStatus BlockInput::fill(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32 frames, AudioBufferList& buffers) {
    // Stops at two because only two channel pointers are stored.
    for (UInt32 i = 0; i < buffers.mNumberBuffers && i < 2; ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        std::memcpy(buffer.mData, channels_[i], frames * sizeof(float));
    }
    return noErr;
}

AuStereoProcessor::AuStereoProcessor(const std::string& componentPath, const std::string& entryName,
                                     const ComponentDescription& description)
    : path_(componentPath) {
    std::string error;
    component_ = LoadedComponent::load(componentPath, entryName, description, error);
    if (!component_) {
        throw HostError(componentPath + ": not an Audio Unit component this host can load (" + error + ")");
    }
    check("open", HostedAudioUnit::open(*component_, unit_));
}

AuStereoProcessor::~AuStereoProcessor() {
    // Uninitializes before closing. The members then go in reverse order, so the unit is destroyed
    // before the component it came from.
    if (unit_) {
        unit_->uninitialize();
        unit_->close();
    }
}

void AuStereoProcessor::check(const char* step, OSStatus result) const {
    if (result != noErr) {
        throw HostError(path_ + ": the unit refused " + step + " (result " + std::to_string(result) + ")");
    }
}

void AuStereoProcessor::prepare(double sampleRate, int maxBlockFrames) {
    // A zero or negative size becomes 1, so the cast cannot wrap to a huge block.
    const auto maxFrames = static_cast<UInt32>(std::max(maxBlockFrames, 1));
    check("the stereo float format", unit_->setFormats(sampleRate, 2, 2));
    check("the largest block size",
          unit_->setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames));
    check("initialization", unit_->initialize());
    check("the input connection", unit_->attachInput(&input_));
    buffers_ = std::make_unique<HostBuffers>(2, maxFrames);
}

void AuStereoProcessor::setAsym(float asym) {
    check("the Asym parameter", unit_->setParameter(0, kAudioUnitScope_Global, 0, asym));
}

void AuStereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    const auto count = static_cast<UInt32>(frames);
    // Must precede render, which calls back into fill. The pointers are the caller's and are valid
    // for this block only.
    input_.point(inputs);
    AudioUnitRenderActionFlags flags = 0;
    // A refusal throws here, before either output has been written.
    check("to render", unit_->render(flags, count, buffers_->prepare(count)));
    for (UInt32 channel = 0; channel < 2; ++channel) {
        // Copies from where the list points after rendering, since the unit may have put its own
        // memory there.
        std::memcpy(outputs[channel], buffers_->delivered(channel), count * sizeof(float));
    }
}

void AuStereoProcessor::processDouble(const double* const*, double* const*, int) {
    throw HostError(path_ + ": an Audio Unit processes 32-bit samples only");
}

}  // namespace auhost
