// The plug-in's descriptor and the C entry points a host calls through it.
// Each callback finds the instance in the handle and forwards to it.

#include <new>

#include <lv2/core/lv2.h>

#include "effect_info.h"
#include "tavelmorine.h"

namespace {

Tavelmorine* instanceOf(LV2_Handle handle) { return static_cast<Tavelmorine*>(handle); }

// Instantiation class. The plug-in needs no host feature and works at every
// sample rate; null when memory runs out.
LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return new (std::nothrow) Tavelmorine();
}

// Audio class.
void connectPort(LV2_Handle instance, uint32_t port, void* data) { instanceOf(instance)->connectPort(port, data); }

// Instantiation class.
void activate(LV2_Handle instance) { instanceOf(instance)->activate(); }

// Audio class.
void run(LV2_Handle instance, uint32_t sampleCount) { instanceOf(instance)->run(sampleCount); }

// Instantiation class.
void deactivate(LV2_Handle instance) { instanceOf(instance)->deactivate(); }

// Instantiation class.
void cleanup(LV2_Handle instance) { delete instanceOf(instance); }

// Discovery class. The whole state is the one control port, which the host
// saves itself: no extension.
const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {
    tavelmorine::info::lv2::kUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

// Discovery class: the one plug-in of this library is number 0.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
