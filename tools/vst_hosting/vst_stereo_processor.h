#pragma once

#include <memory>
#include <string>

#include "plugin_instance.h"
#include "stereo_processor.h"

namespace vsthost {

// A loaded VST 2.4 effect behind the render loop's interface, driven as a
// host drives it: rate and block size announced, then resumed; Asym through
// setParameter(0); blocks through processReplacing or processDoubleReplacing.
// Suspends and closes the instance when it goes.
class VstStereoProcessor final : public tavelmorine::render::StereoProcessor {
public:
    // Throws HostError when the file is no VST 2.4 effect or not one this
    // host can render through (stereo, at least one parameter, replacing).
    explicit VstStereoProcessor(const std::string& pluginPath);
    ~VstStereoProcessor() override;

    void prepare(double sampleRate, int maxBlockFrames) override;
    void setAsym(float asym) override;                                                    // audio thread, between blocks
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;    // audio thread
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;  // audio thread
    bool canProcessDouble() const override { return canProcessDouble_; }

    PluginInstance& instance() { return *instance_; }

private:
    std::shared_ptr<PluginLibrary> library_;
    std::unique_ptr<PluginInstance> instance_;
    bool canProcessDouble_ = false;
    bool resumed_ = false;
};

}  // namespace vsthost
