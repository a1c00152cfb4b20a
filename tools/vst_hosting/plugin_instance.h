#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audit_hook.h"
#include "parameter_change.h"
#include "plugin_library.h"
#include "stereo_signal.h"
#include "vst2_abi.h"

namespace vsthost {

// The signals the host runs through a plug-in are the reference's, so that a
// run compares with the core directly.
using core_reference::StereoSignal;

// One effect instance created through a library's entry point, reached only
// through its AEffect record. Throws HostError when the entry point refuses
// or hands back something that is not a VST 2.4 effect. Opened on creation,
// closed on destruction. With an audit hook, every call into the plug-in
// (creation and close included) goes through the hook.
class PluginInstance {
public:
    explicit PluginInstance(std::shared_ptr<PluginLibrary> library, AuditHook* audit = nullptr);
    // Created through `entry`, another of the library's exported entry points.
    PluginInstance(std::shared_ptr<PluginLibrary> library, VstPluginMainProc entry, AuditHook* audit = nullptr);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect& effect() { return *effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    // A text request (see vst2_text_limits.h), cut to the opcode's limit
    // whatever the plug-in wrote.
    std::string readText(VstInt32 opcode, VstInt32 index = 0);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string programName();
    std::string parameterName(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    std::string parameterLabel(VstInt32 index);

    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);

    // The plug-in's state chunk (bank or single program), copied out.
    std::vector<unsigned char> getChunk(bool isPreset);
    VstIntPtr setChunk(std::span<const unsigned char> chunk, bool isPreset);

    // The usual start and stop: sample rate, largest block, resume / suspend.
    void resume(float sampleRate, VstInt32 maxBlockSize);
    void suspend();

    // One block, with the channel pointers exactly as given (in place and
    // crossed layouts included).
    void processReplacing(float** inputs, float** outputs, VstInt32 frames);
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames);
    // The same in the samples' own precision, for code written for both.
    void process(float** inputs, float** outputs, VstInt32 frames) { processReplacing(inputs, outputs, frames); }
    void process(double** inputs, double** outputs, VstInt32 frames) {
        processDoubleReplacing(inputs, outputs, frames);
    }

    // Runs input through the plug-in in blocks of blockSize frames (the last
    // may be shorter), applying each change before its block. Output must
    // already have the input's length: nothing is allocated while running.
    void processBlocks(const StereoSignal<float>& input, StereoSignal<float>& output, VstInt32 blockSize,
                       std::span<const ParameterChange> changes);
    void processBlocks(const StereoSignal<double>& input, StereoSignal<double>& output, VstInt32 blockSize,
                       std::span<const ParameterChange> changes);

    // Closes now (effClose) and answers what the plug-in answered.
    VstIntPtr close();

private:
    template <typename Sample>
    void runBlocks(const StereoSignal<Sample>& input, StereoSignal<Sample>& output, VstInt32 blockSize,
                   std::span<const ParameterChange> changes);

    std::shared_ptr<PluginLibrary> library_;
    AuditHook* audit_ = nullptr;
    AEffect* effect_ = nullptr;
};

}  // namespace vsthost
