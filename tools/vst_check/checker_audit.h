#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin_library.h"
#include "vst2_abi.h"

namespace vsthost::check {

// What the audit saw across all calls since the last reset.
struct CallAudit {
    std::uint64_t calls = 0;                // calls into the plug-in
    std::uint64_t fpuChanges = 0;           // calls after which the control settings differed
    std::string firstFpuChange;             // which call, and what changed
    std::uint64_t stackMismatches = 0;      // calls after which the stack pointer moved
    std::string firstStackMismatch;
    std::uint64_t hostCallDepthMismatches = 0; // host-callback calls that arrived unbalanced
    std::uint64_t hostCallsInProcess = 0;   // host callback calls made from a process callback
    std::uint64_t hostCalls = 0;            // host callback calls overall
};

CallAudit callAudit();
void resetCallAudit();

// One instance of the plug-in, with every call into it audited: the
// floating-point control settings before and after, the stack pointer on
// 32-bit Windows, and the process callbacks marked for the real-time
// monitor. Created through the entry point, opened, closed on destruction.
class AuditedEffect {
public:
    explicit AuditedEffect(const PluginLibrary& library);
    ~AuditedEffect();
    AuditedEffect(const AuditedEffect&) = delete;
    AuditedEffect& operator=(const AuditedEffect&) = delete;

    AEffect& effect() { return *effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    void processReplacing(float** inputs, float** outputs, VstInt32 frames);
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames);

    // The usual start: sample rate, largest block, resume.
    void start(float sampleRate, VstInt32 maxBlockSize);
    VstIntPtr close();

private:
    AEffect* effect_ = nullptr;
};

// Creates an instance without auditing or opening (for checks that time or
// race calls): the entry point's answer, or null.
AEffect* createUnaudited(const PluginLibrary& library);

}  // namespace vsthost::check
