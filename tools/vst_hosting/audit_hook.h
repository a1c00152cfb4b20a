#pragma once

#include "vst2_abi.h"

namespace vsthost {

// Makes every call a PluginInstance has for its plug-in, when the instance
// is given one: a checker watches the floating-point controls, the stack
// and the real-time rules around each call, and hands the plug-in a host
// callback of its own. An instance without one calls the plug-in directly.
class AuditHook {
public:
    virtual ~AuditHook() = default;

    // Calls the entry point with the hook's own host callback.
    virtual AEffect* create(VstPluginMainProc entry) = 0;
    virtual VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) = 0;
    virtual void setParameter(AEffect* effect, VstInt32 index, float value) = 0;
    virtual float getParameter(AEffect* effect, VstInt32 index) = 0;
    virtual void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual void processDoubleReplacing(AEffect* effect, double** inputs, double** outputs, VstInt32 frames) = 0;
};

}  // namespace vsthost
