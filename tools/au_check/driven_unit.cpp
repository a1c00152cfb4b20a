/*
 * Prepares test signals and drives one hosted unit with them. The signals are computed up front,
 * and choosing one only moves a pointer. After start has configured the unit, each render makes it
 * pull input through fill and deliver into the buffers, where a case reads the result.
 */
#include "driven_unit.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace auhost::check {

CheckInput::CheckInput(UInt32 maxFrames)
    : ordinary_(maxFrames), subnormal_(maxFrames), silent_(maxFrames, 0.0f), nonFinite_(maxFrames) {
    // A fixed seed gives the same noise on every run. It must not be zero, because the shifts and
    // XORs below would then yield zero forever.
    std::uint32_t state = 12345u;
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (UInt32 i = 0; i < maxFrames; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits divided by 2^24 convert to float exactly and give a range from -0.5 up
        // to, but not including, 0.5.
        const float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        ordinary_[i] = 0.4f * std::sin(0.031f * static_cast<float>(i)) + 0.2f * noise;
        // Multiples 1 to 1000 of the smallest subnormal, for example 1 at i = 0 and 920 at i = 1.
        // Normal floats begin at 2^23 multiples, so all of these stay subnormal.
        subnormal_[i] = tiny * static_cast<float>(1 + (i * 7919u) % 1000u);
        const float specials[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()};
        nonFinite_[i] = specials[i % 3];
    }
    current_ = &ordinary_;
}

void CheckInput::use(InputKind kind) {
    switch (kind) {
        case InputKind::Ordinary: current_ = &ordinary_; break;
        case InputKind::Subnormal: current_ = &subnormal_; break;
        case InputKind::Silent: current_ = &silent_; break;
        case InputKind::NonFinite: current_ = &nonFinite_; break;
    }
}

OSStatus CheckInput::fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp&, UInt32 frames,
                          AudioBufferList& buffers) {
    if (frames > current_->size()) return kAudioUnitErr_TooManyFramesToProcess;
    for (UInt32 i = 0; i < buffers.mNumberBuffers; ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        if (buffer.mData != nullptr) std::memcpy(buffer.mData, current_->data(), frames * sizeof(float));
    }
    // Only adds the bit; a source that does not report silence leaves the flags as they came.
    if (reportSilence) flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

DrivenUnit::DrivenUnit(const LoadedComponent& component, UInt32 channels)
    : channels_(channels), input_(kLargestBlock), buffers_(channels, kLargestBlock) {
    if (OSStatus result = HostedAudioUnit::open(component, unit_))
        throw std::runtime_error("the unit does not open: " + std::to_string(result));
}

OSStatus DrivenUnit::start(UInt32 maxFrames, double sampleRate) {
    if (OSStatus result = unit_->setFormats(sampleRate, channels_, channels_)) return result;
    if (OSStatus result = unit_->attachInput(&input_)) return result;
    if (OSStatus result = unit_->setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                             maxFrames))
        return result;
    // Comes last, so the unit is initialized with its formats, input and maximum already set.
    return unit_->initialize();
}

OSStatus DrivenUnit::render(UInt32 frames, AudioUnitRenderActionFlags& flags) {
    // Only the buffer list is limited to the memory that exists; the unit is still asked for the
    // full count, so its own refusal can be observed.
    return unit_->render(flags, frames, buffers_.prepare(frames > kLargestBlock ? kLargestBlock : frames));
}

}  // namespace auhost::check
