// The render loop's effect interface over a hosted Audio Unit.
#pragma once

#include <memory>
#include <string>

#include "host_buffers.h"
#include "hosted_audio_unit.h"
#include "input_source.h"
#include "loaded_component.h"
#include "stereo_processor.h"

namespace auhost {

// Feeds the unit's input bus from the block the render loop is processing.
class BlockInput final : public InputSource {
public:
    void point(const float* const* channels) {
        channels_[0] = channels[0];
        channels_[1] = channels[1];
    }
    OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                  AudioBufferList& buffers) override;  // audio thread

private:
    const float* channels_[2] = {nullptr, nullptr};
};

// An effect component loaded from a file and driven as a host drives an
// effect unit: stereo float formats and the largest block set, initialised,
// global parameter 0 as Asym, one AudioUnitRender per block. 32-bit only.
class AuStereoProcessor final : public tavelmorine::render::StereoProcessor {
public:
    // Registers the file's entryName under description. Throws HostError
    // naming the file when it cannot be loaded or opened.
    AuStereoProcessor(const std::string& componentPath, const std::string& entryName,
                      const ComponentDescription& description);
    ~AuStereoProcessor() override;

    void prepare(double sampleRate, int maxBlockFrames) override;
    void setAsym(float asym) override;                                                             // between blocks
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;     // audio thread
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;  // refused
    bool canProcessDouble() const override { return false; }

private:
    void check(const char* step, OSStatus result) const;

    std::string path_;
    std::unique_ptr<LoadedComponent> component_;
    std::unique_ptr<HostedAudioUnit> unit_;
    std::unique_ptr<HostBuffers> buffers_;
    BlockInput input_;
};

}  // namespace auhost
