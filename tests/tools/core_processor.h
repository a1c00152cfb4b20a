#pragma once

#include <cstdlib>

#include "core/channel_state.h"
#include "core/noise.h"
#include "stereo_processor.h"

namespace tavelmorine::render {

// The signal core behind the processor interface, seeded and driven exactly
// as the VST effect drives it: left generator seeded first, then right; Asym
// read once per block. Rendering through it gives the same bits as rendering
// through a fresh instance of the VST build that draws the same seeds.
class CoreStereoProcessor final : public StereoProcessor {
public:
    explicit CoreStereoProcessor(RandomDraw draw = &std::rand) noexcept;

    void setAsym(float asym) override { asym_ = asym; }
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override;
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override;

    float asym() const noexcept { return asym_; }
    const ChannelState& left() const noexcept { return left_; }
    const ChannelState& right() const noexcept { return right_; }

private:
    float asym_ = 0.5f;
    ChannelState left_;
    ChannelState right_;
};

}  // namespace tavelmorine::render
