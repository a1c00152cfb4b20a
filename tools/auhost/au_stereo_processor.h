// The render loop's effect interface over a hosted Audio Unit.
#pragma once

#include <memory>
#include <string>

#include "au_host.h"
#include "stereo_processor.h"

namespace auhost {

// Feeds the unit's input bus from the block the render loop is processing.
class BlockInput final : public InputSource {
public:
    void point(const float* const* channels) {
        mChannels[0] = channels[0];
        mChannels[1] = channels[1];
    }
    OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                  AudioBufferList& buffers) override;

private:
    const float* mChannels[2] = {nullptr, nullptr};
};

// A Tavelmorine component loaded from a file and driven as a host drives an
// effect unit: stereo float formats and the largest block set, initialised,
// "Asym" as global parameter 0, one AudioUnitRender per block. 32-bit only.
class AuStereoProcessor final : public tavelmorine::render::StereoProcessor {
public:
    // Throws RenderError naming the file when it cannot be loaded or opened.
    explicit AuStereoProcessor(const std::string& componentPath);
    ~AuStereoProcessor() override;

    void prepare(double sampleRate, int maxBlockFrames) override;
    void setAsym(float asym) override;                                                    // between blocks
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;    // audio thread
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;  // refused
    bool canProcessDouble() const override { return false; }

private:
    void check(const char* step, OSStatus result) const;

    std::string mPath;
    std::unique_ptr<LoadedComponent> mComponent;
    std::unique_ptr<HostedAudioUnit> mUnit;
    std::unique_ptr<HostBuffers> mBuffers;
    BlockInput mInput;
};

}  // namespace auhost
