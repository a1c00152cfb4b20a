/*
 * Loads one plug-in, refuses it at once if it cannot be rendered through, and hands each block
 * straight to the plug-in's own process function. The constructor's checks are the only ones: the
 * process methods call through the function pointers untested, so processDouble is for callers
 * that have seen canProcessDouble() return true. prepare resumes the instance and has to come
 * before the blocks; the destructor undoes it.
 */
#include "vst_stereo_processor.h"

#include "host_error.h"

namespace vsthost {

VstStereoProcessor::VstStereoProcessor(const std::string& pluginPath)
    : library_(std::make_shared<PluginLibrary>(pluginPath)), instance_(std::make_unique<PluginInstance>(library_)) {
    const AEffect& effect = instance_->effect();
    if (effect.numInputs != 2 || effect.numOutputs != 2) {
        throw HostError(pluginPath + ": has " + std::to_string(effect.numInputs) + " inputs and " +
                        std::to_string(effect.numOutputs) + " outputs; this host renders stereo effects (2 in, 2 out)");
    }
    if (effect.numParams < 1) throw HostError(pluginPath + ": has no parameter to carry Asym");
    if ((effect.flags & effFlagsCanReplacing) == 0 || effect.processReplacing == nullptr) {
        throw HostError(pluginPath + ": cannot process 32-bit audio (no processReplacing)");
    }
    // Missing 64-bit support is recorded, not refused, because 32-bit audio is enough to render.
    // The flag and the pointer must both be present.
    canProcessDouble_ = (effect.flags & effFlagsCanDoubleReplacing) != 0 && effect.processDoubleReplacing != nullptr;
}

VstStereoProcessor::~VstStereoProcessor() {
    // An instance that was never prepared was never resumed, so it gets no suspend.
    if (resumed_) instance_->suspend();
    // The instance closes itself (effClose) before the library is unloaded.
    instance_.reset();
}

void VstStereoProcessor::prepare(double sampleRate, int maxBlockFrames) {
    instance_->resume(static_cast<float>(sampleRate), maxBlockFrames);
    // Set only once resume has returned, so the destructor pairs its suspend with a completed
    // resume.
    resumed_ = true;
}

void VstStereoProcessor::setAsym(float asym) { instance_->setParameter(0, asym); }

void VstStereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    // The interface takes non-const pointers; a plug-in only reads its inputs.
    float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
    // The pointer arrays live on the stack, so a block needs no allocation here.
    float* out[2] = {outputs[0], outputs[1]};
    AEffect* effect = &instance_->effect();
    effect->processReplacing(effect, in, out, frames);
}

void VstStereoProcessor::processDouble(const double* const* inputs, double* const* outputs, int frames) {
    double* in[2] = {const_cast<double*>(inputs[0]), const_cast<double*>(inputs[1])};
    double* out[2] = {outputs[0], outputs[1]};
    AEffect* effect = &instance_->effect();
    effect->processDoubleReplacing(effect, in, out, frames);
}

}  // namespace vsthost
