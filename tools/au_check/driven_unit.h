#pragma once

#include <memory>
#include <vector>

#include "host_buffers.h"
#include "hosted_audio_unit.h"
#include "input_source.h"
#include "loaded_component.h"

namespace auhost::check {

// What the checker feeds the unit.
enum class InputKind { Ordinary, Subnormal, Silent, NonFinite };

// Fills every input buffer with the kind of signal asked for; the samples
// are made in advance, so filling is a copy (audio thread).
class CheckInput final : public InputSource {
public:
    explicit CheckInput(UInt32 maxFrames);
    void use(InputKind kind);
    OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                  AudioBufferList& buffers) override;
    const float* samples() const { return current_->data(); }
    bool reportSilence = false;

private:
    std::vector<float> ordinary_, subnormal_, silent_, nonFinite_;
    const std::vector<float>* current_;
};

// One instance driven as a host drives an effect: open, canonical stereo
// float formats, the checker's input, a maximum block, initialized.
class DrivenUnit {
public:
    // Throws std::runtime_error when the instance cannot be opened.
    explicit DrivenUnit(const LoadedComponent& component, UInt32 channels = 2);
    HostedAudioUnit& unit() { return *unit_; }
    CheckInput& input() { return input_; }

    // Formats, input callback, maximum frames and initialization; the first
    // refusal's result.
    OSStatus start(UInt32 maxFrames, double sampleRate = 44100.0);
    // One block into the checker's buffers (the unit may point them at its own).
    OSStatus render(UInt32 frames, AudioUnitRenderActionFlags& flags);  // audio thread
    OSStatus render(UInt32 frames) {
        AudioUnitRenderActionFlags flags = 0;
        return render(frames, flags);
    }
    const float* output(UInt32 channel) { return buffers_.delivered(channel); }
    UInt32 channels() const { return channels_; }

private:
    std::unique_ptr<HostedAudioUnit> unit_;
    UInt32 channels_;
    CheckInput input_;
    HostBuffers buffers_;
};

// The largest block any case renders.
inline constexpr UInt32 kLargestBlock = 8192;

}  // namespace auhost::check
