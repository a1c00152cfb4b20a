#pragma once

#include <memory>
#include <string>

#include "lv2_instance.h"
#include "stereo_processor.h"

namespace lv2host {

// A loaded LV2 stereo effect as the render loop's: instantiated at the
// render's rate, activated before the first block, its control input
// holding Asym, which the render sets between blocks. LV2 audio is 32-bit
// only.
class Lv2StereoProcessor : public tavelmorine::render::StereoProcessor {
public:
    explicit Lv2StereoProcessor(const std::string& path);

    void prepare(double sampleRate, int maxBlockFrames) override;
    void setAsym(float asym) override { control_ = asym; }
    // audio thread
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;
    bool canProcessDouble() const override { return false; }

private:
    std::shared_ptr<const Lv2Library> library_;
    std::unique_ptr<Lv2Instance> instance_;
    // The product's default until the render sets Asym.
    float control_;
};

}  // namespace lv2host
