/*
 * Adapts a hosted Audio Unit to the render loop's push-style interface. processFloat() points the
 * input at the caller's block and renders, the unit pulls that block through BlockInput::fill(),
 * and the delivered samples are copied out. prepare() has to run first, since it connects the
 * input and creates the buffers. Any refused step becomes a RenderError through check().
 */
#include "au_stereo_processor.h"

#include <algorithm>
#include <cstring>

#include "effect_info.h"
#include "render_error.h"

namespace auhost {

// The source pointers belong to the caller of processFloat() and are good for that call alone.
// frames must not exceed the block they point at.
OSStatus BlockInput::fill(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32 frames,
                          AudioBufferList& buffers) {
    for (UInt32 i = 0; i < buffers.mNumberBuffers && i < 2; ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        std::memcpy(buffer.mData, mChannels[i], frames * sizeof(float));
    }
    return noErr;
}

AuStereoProcessor::AuStereoProcessor(const std::string& componentPath) : mPath(componentPath) {
    std::string error;
    mComponent = LoadedComponent::load(componentPath, tavelmorine::info::au::kEntryName, tavelmorineDescription(), error);
    if (!mComponent) {
        throw tavelmorine::render::RenderError(componentPath + ": not an Audio Unit component this host can load (" +
                                               error + ")");
    }
    // If this throws, the destructor does not run, but the members already built still release the
    // component.
    check("open", HostedAudioUnit::open(*mComponent, mUnit));
}

// The members are then destroyed in reverse order, so the component's code is unloaded after the
// unit has closed.
AuStereoProcessor::~AuStereoProcessor() {
    if (mUnit) {
        mUnit->uninitialize();
        mUnit->close();
    }
}

// step completes the sentence "the unit refused ...", so callers word it to fit.
void AuStereoProcessor::check(const char* step, OSStatus result) const {
    if (result != noErr) {
        throw tavelmorine::render::RenderError(mPath + ": the unit refused " + step + " (result " +
                                               std::to_string(result) + ")");
    }
}

// Formats and the largest slice are set before initialization, when a unit accepts them and can
// size its memory from them. A block size below 1 is raised to 1.
void AuStereoProcessor::prepare(double sampleRate, int maxBlockFrames) {
    const auto maxFrames = static_cast<UInt32>(std::max(maxBlockFrames, 1));
    check("the stereo float format", mUnit->setFormats(sampleRate, 2, 2));
    check("the largest block size",
          mUnit->setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames));
    check("initialization", mUnit->initialize());
    check("the input connection", mUnit->attachInput(&mInput));
    mBuffers = std::make_unique<HostBuffers>(2, maxFrames);
}

void AuStereoProcessor::setAsym(float asym) {
    check("the Asym parameter", mUnit->setParameter(0, kAudioUnitScope_Global, 0, asym));
}

void AuStereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    const auto count = static_cast<UInt32>(frames);
    mInput.point(inputs);
    AudioUnitRenderActionFlags flags = 0;
    check("to render", mUnit->render(flags, count, mBuffers->prepare(count)));
    for (UInt32 channel = 0; channel < 2; ++channel) {
        std::memcpy(outputs[channel], mBuffers->delivered(channel), count * sizeof(float));
    }
}

void AuStereoProcessor::processDouble(const double* const*, double* const*, int) {
    throw tavelmorine::render::RenderError(mPath + ": an Audio Unit processes 32-bit samples only");
}

}  // namespace auhost
