/*
 * Plays blocks of 32-bit audio through plug-in 0 of a library. Construction loads it and rejects
 * an unusable descriptor; prepare makes and activates an instance, and each block then reconnects
 * the audio ports before running.
 */
#include "lv2_stereo_processor.h"

#include "effect_info.h"
#include "lv2_host_error.h"

namespace lv2host {

Lv2StereoProcessor::Lv2StereoProcessor(const std::string& path)
    : library_(std::make_shared<Lv2Library>(path)),
      control_(tavelmorine::info::kParameters[tavelmorine::info::kParameterAsym].defaultValue) {
    const std::string reason = unusableReason(library_->descriptor(0));
    if (!reason.empty()) throw Lv2HostError(library_->binaryPath() + ": " + reason);
}

void Lv2StereoProcessor::prepare(double sampleRate, int) {
    instance_ = std::make_unique<Lv2Instance>(library_, sampleRate);
    // The port is given the address of control_, so a later setAsym reaches the next run without
    // another connect.
    instance_->connect(kControl, &control_);
    instance_->activate();
}

void Lv2StereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    if (instance_ == nullptr) prepare(48000.0, frames);
    instance_->connectAudio(inputs[0], inputs[1], outputs[0], outputs[1]);
    instance_->run(static_cast<std::uint32_t>(frames));
}

void Lv2StereoProcessor::processDouble(const double* const*, double* const*, int) {
    throw Lv2HostError("LV2 audio ports carry 32-bit samples only");
}

}  // namespace lv2host
