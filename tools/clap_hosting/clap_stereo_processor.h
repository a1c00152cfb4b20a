#pragma once

#include <memory>
#include <string>

#include "audio_thread.h"
#include "clap_instance.h"
#include "stereo_processor.h"

namespace claphost {

// A loaded CLAP plug-in as the render loop's stereo effect: activated with
// the render's rate and block size, processing on an audio thread of its
// own, Asym (parameter 0) sent as an event at the start of the next block.
class ClapStereoProcessor : public tavelmorine::render::StereoProcessor {
public:
    explicit ClapStereoProcessor(const std::string& path);
    ~ClapStereoProcessor() override;

    void prepare(double sampleRate, int maxBlockFrames) override;
    void setAsym(float asym) override;
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;
    bool canProcessDouble() const override;

    ClapInstance& instance() { return *instance_; }

private:
    void ensureProcessing();
    template <typename Sample>
    void processBlock(const Sample* const* inputs, Sample* const* outputs, int frames);

    std::unique_ptr<ClapInstance> instance_;
    AudioThread audioThread_;
    bool asymPending_ = false;
    float asym_ = 0.5f;
};

}  // namespace claphost
