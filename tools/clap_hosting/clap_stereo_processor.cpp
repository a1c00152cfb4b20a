/*
 * Runs a stereo plug-in for a render loop and splits the work between two threads: the caller's
 * thread activates and deactivates, while audioThread_ starts, processes and stops. A parameter
 * change is only stored when it is set, and travels with the next block. Float and double blocks
 * share one template.
 */
#include "clap_stereo_processor.h"

#include "clap_host_error.h"

namespace claphost {

ClapStereoProcessor::ClapStereoProcessor(const std::string& path)
    : instance_(std::make_unique<ClapInstance>(std::make_shared<ClapLibrary>(path))) {
    // canProcessDouble relies on this check: it uses the extension and port 0 of each direction
    // without testing for null.
    if (instance_->audioPorts() == nullptr || instance_->audioPorts()->count(&instance_->plugin(), true) < 1 ||
        instance_->audioPorts()->count(&instance_->plugin(), false) < 1) {
        throw ClapHostError(path + ": the plug-in has no audio input and output to render through");
    }
}

ClapStereoProcessor::~ClapStereoProcessor() {
    // Processing must stop before deactivation, and on the audio thread. That thread still exists,
    // since members are destroyed after this body.
    if (instance_->processing()) audioThread_.run([this] { instance_->stopProcessing(); });
    instance_->deactivate();
}

void ClapStereoProcessor::prepare(double sampleRate, int maxBlockFrames) {
    if (!instance_->activate(sampleRate, 1, static_cast<std::uint32_t>(maxBlockFrames))) {
        throw ClapHostError("the plug-in refused to activate");
    }
}

void ClapStereoProcessor::setAsym(float asym) {
    asym_ = asym;
    asymPending_ = true;
}

bool ClapStereoProcessor::canProcessDouble() const {
    const clap_plugin_audio_ports_t* ports = instance_->audioPorts();
    clap_audio_port_info_t input{};
    clap_audio_port_info_t output{};
    return ports->get(&instance_->plugin(), 0, true, &input) && ports->get(&instance_->plugin(), 0, false, &output) &&
           (input.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0 && (output.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0;
}

void ClapStereoProcessor::ensureProcessing() {
    if (!instance_->active()) prepare(48000.0, 4096);
    if (!instance_->processing() && !instance_->startProcessing()) {
        throw ClapHostError("the plug-in refused to start processing");
    }
}

template <typename Sample>
void ClapStereoProcessor::processBlock(const Sample* const* inputs, Sample* const* outputs, int frames) {
    // Activation belongs to the caller's thread, so it comes before the hand-over below. Without a
    // prepare, a first block of 512 frames activates at 48000 Hz with a maximum of 512.
    if (!instance_->active()) prepare(48000.0, frames);
    const ParameterChange change{0, 0, asym_};
    // The span is empty when nothing is pending. It points at a local, as the lambda's captures
    // do, so run must finish the work before it returns.
    const std::span<const ParameterChange> changes(&change, asymPending_ ? 1 : 0);
    clap_process_status status = CLAP_PROCESS_ERROR;
    audioThread_.run([&] {
        ensureProcessing();
        status = instance_->process(inputs, outputs, static_cast<std::uint32_t>(frames), changes);
    });
    // Cleared before the status test, so a block that ends in an error does not send the change
    // again.
    asymPending_ = false;
    if (status == CLAP_PROCESS_ERROR) throw ClapHostError("the plug-in answered a processing error");
}

void ClapStereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    processBlock(inputs, outputs, frames);
}

void ClapStereoProcessor::processDouble(const double* const* inputs, double* const* outputs, int frames) {
    processBlock(inputs, outputs, frames);
}

}  // namespace claphost
