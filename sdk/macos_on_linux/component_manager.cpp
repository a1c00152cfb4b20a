// The stand-in Component Manager: a registry of entry functions and the
// instance records that carry each instance's storage.
#include "component_manager.h"

#include <cstring>
#include <new>

namespace {
// Both records start with a tag so that calls which accept either can tell them apart.
enum class RecordKind : UInt32 { component = 0x636f6d70, instance = 0x696e7374 };
}  // namespace

struct ComponentRecord {
    RecordKind kind;
    ComponentDescription description;
    ComponentRoutineUPP entry;
};

struct ComponentInstanceRecord {
    RecordKind kind;
    Component component;
    Handle storage;
};

namespace {

ComponentResult callInstance(ComponentInstance instance, SInt16 what) {
    ComponentParameters params{};
    params.what = what;
    params.paramSize = 0;
    params.params[0] = reinterpret_cast<long>(instance);
    return instance->component->entry(&params, instance->storage);
}

}  // namespace

extern "C" {

Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry, SInt16, Handle, Handle,
                            Handle) {
    if (description == nullptr || entry == nullptr) return nullptr;
    auto* component = new (std::nothrow) ComponentRecord{RecordKind::component, *description, entry};
    return component;
}

OSErr UnregisterComponent(Component component) {
    if (component == nullptr || component->kind != RecordKind::component) return static_cast<OSErr>(badComponentInstance);
    delete component;
    return noErr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle, Handle, Handle) {
    if (component == nullptr) return paramErr;
    if (reinterpret_cast<ComponentInstanceRecord*>(component)->kind == RecordKind::instance)
        component = reinterpret_cast<ComponentInstanceRecord*>(component)->component;
    if (component->kind != RecordKind::component) return paramErr;
    if (description) *description = component->description;
    return noErr;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (instance == nullptr || component == nullptr || component->kind != RecordKind::component) return paramErr;
    *instance = nullptr;
    auto* record = new (std::nothrow) ComponentInstanceRecord{RecordKind::instance, component, nullptr};
    if (record == nullptr) return memFullErr;
    ComponentParameters params{};
    params.what = kComponentOpenSelect;
    params.paramSize = sizeof(long);
    params.params[0] = reinterpret_cast<long>(record);
    const ComponentResult result = component->entry(&params, nullptr);
    if (result != noErr) {
        delete record;
        return static_cast<OSErr>(result);
    }
    *instance = record;
    return noErr;
}

ComponentInstance OpenComponent(Component component) {
    ComponentInstance instance = nullptr;
    return OpenAComponent(component, &instance) == noErr ? instance : nullptr;
}

OSErr CloseComponent(ComponentInstance instance) {
    if (instance == nullptr || instance->kind != RecordKind::instance) return static_cast<OSErr>(badComponentInstance);
    const ComponentResult result = callInstance(instance, kComponentCloseSelect);
    delete instance;
    return static_cast<OSErr>(result);
}

long GetComponentVersion(ComponentInstance instance) {
    if (instance == nullptr || instance->kind != RecordKind::instance) return badComponentInstance;
    return callInstance(instance, kComponentVersionSelect);
}

ComponentResult CallComponentDispatch(ComponentParameters* params) {
    if (params == nullptr) return paramErr;
    auto* instance = reinterpret_cast<ComponentInstance>(params->params[0]);
    if (instance == nullptr || instance->kind != RecordKind::instance) return badComponentInstance;
    return instance->component->entry(params, instance->storage);
}

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
    if (instance && instance->kind == RecordKind::instance) instance->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance) {
    return instance && instance->kind == RecordKind::instance ? instance->storage : nullptr;
}

}  // extern "C"
