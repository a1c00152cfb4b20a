#include "tavelmorine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/stereo_block.h"
#include "core/stereo_seeds.h"
#include "effect_info.h"
#include "lv2_product_checks.h"

namespace product = tavelmorine::info;

namespace {

constexpr float kAsymDefault = product::kParameters[product::kParameterAsym].defaultValue;
// The block processor counts frames in a signed 32-bit integer.
constexpr std::uint32_t kLongestCoreBlock = std::numeric_limits<std::int32_t>::max();

}  // namespace

Tavelmorine::Tavelmorine() noexcept : asym_(kAsymDefault), seeds_(tavelmorine::drawStereoSeeds()) { restart(); }

void Tavelmorine::restart() noexcept {
    tavelmorine::startChannels(seeds_, left_, right_);
    asym_ = kAsymDefault;
}

void Tavelmorine::connectPort(std::uint32_t port, void* data) noexcept {
    switch (port) {
        case kInputLeft: inputs_[0] = static_cast<const float*>(data); break;
        case kInputRight: inputs_[1] = static_cast<const float*>(data); break;
        case kOutputLeft: outputs_[0] = static_cast<float*>(data); break;
        case kOutputRight: outputs_[1] = static_cast<float*>(data); break;
        case kAsym: asymPort_ = static_cast<const float*>(data); break;
        default: break;
    }
}

void Tavelmorine::activate() noexcept { restart(); }

// The host may save the instance after this; nothing is reset here.
void Tavelmorine::deactivate() noexcept {}

void Tavelmorine::run(std::uint32_t sampleCount) noexcept {
    // With a port not connected there is nothing to read or to write to: the
    // call changes neither the outputs nor the signal state.
    if (inputs_[0] == nullptr || inputs_[1] == nullptr || outputs_[0] == nullptr || outputs_[1] == nullptr ||
        asymPort_ == nullptr) {
        return;
    }
    // A control value is any float; one that is not a finite number holds no
    // setting (it would turn every output sample into NaN), so the previous
    // block's value stays. Finite values go to the core unclamped, as in the
    // VST effect.
    const float requested = *asymPort_;
    if (std::isfinite(requested)) asym_ = requested;

    const float* inputs[2] = {inputs_[0], inputs_[1]};
    float* outputs[2] = {outputs_[0], outputs_[1]};
    // Longer runs go through in pieces; the core's state carries across, so
    // the bits are those of one call.
    while (sampleCount > 0) {
        const std::uint32_t frames = std::min(sampleCount, kLongestCoreBlock);
        tavelmorine::processStereoFloat(inputs, outputs, static_cast<std::int32_t>(frames), asym_, left_, right_);
        for (int channel = 0; channel < 2; ++channel) {
            inputs[channel] += frames;
            outputs[channel] += frames;
        }
        sampleCount -= frames;
    }
}
