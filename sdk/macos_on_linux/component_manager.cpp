// The stand-in Component Manager: a registry of entry functions and the
// instance records that carry each instance's storage.
#include "component_manager.h"

#include <cstring>
#include <new>

namespace {

// What a Component and a ComponentInstance point at here. Both records start
// with a tag so that calls which accept either can tell them apart.
enum class RecordKind : UInt32 { component = 0x636f6d70, instance = 0x696e7374 };

// RegisterComponent allocates this record and UnregisterComponent frees it. The kind tag must stay
// the first member here and in OpenInstance, because GetComponentInfo reads it before it knows
// which record it was given.
struct RegisteredComponent {
    RecordKind kind;
    ComponentDescription description;
    ComponentRoutineUPP entry;
};

// Holds a plain pointer to its component, so the component has to stay registered until its
// instances are closed: their calls reach the entry through it. The storage handle is only
// carried, and deleting the record does not free it.
struct OpenInstance {
    RecordKind kind;
    Component component;
    Handle storage;
};

RegisteredComponent* registered(Component component) { return reinterpret_cast<RegisteredComponent*>(component); }
OpenInstance* opened(ComponentInstance instance) { return reinterpret_cast<OpenInstance*>(instance); }

// Sends a selector with no arguments beyond the instance, which travels in params[0], the slot
// CallComponentDispatch reads. Callers check null and the tag first; nothing is checked here.
ComponentResult callInstance(ComponentInstance instance, SInt16 what) {
    ComponentParameters params{};
    params.what = what;
    params.paramSize = 0;
    params.params[0] = reinterpret_cast<long>(instance);
    return registered(opened(instance)->component)->entry(&params, opened(instance)->storage);
}

}  // namespace

extern "C" {

Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry, SInt16, Handle, Handle,
                            Handle) {
    if (description == nullptr || entry == nullptr) return nullptr;
    // The description is copied, so the caller's structure need not outlive this call. A failed
    // allocation yields null, which is returned as the failure result.
    auto* component = new (std::nothrow) RegisteredComponent{RecordKind::component, *description, entry};
    return reinterpret_cast<Component>(component);
}

OSErr UnregisterComponent(Component component) {
    if (component == nullptr || registered(component)->kind != RecordKind::component)
        return static_cast<OSErr>(badComponentInstance);
    delete registered(component);
    return noErr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle, Handle, Handle) {
    if (component == nullptr) return paramErr;
    // Reading the tag through the instance type works for either record, since it sits at offset
    // zero in both. An instance is then replaced by its component.
    if (reinterpret_cast<OpenInstance*>(component)->kind == RecordKind::instance)
        component = reinterpret_cast<OpenInstance*>(component)->component;
    if (registered(component)->kind != RecordKind::component) return paramErr;
    if (description) *description = registered(component)->description;
    return noErr;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (instance == nullptr || component == nullptr || registered(component)->kind != RecordKind::component)
        return paramErr;
    *instance = nullptr;
    auto* record = new (std::nothrow) OpenInstance{RecordKind::instance, component, nullptr};
    if (record == nullptr) return memFullErr;
    ComponentParameters params{};
    params.what = kComponentOpenSelect;
    params.paramSize = sizeof(long);
    params.params[0] = reinterpret_cast<long>(record);
    // The record is complete before this call, so the entry can already attach storage to the
    // instance in params[0]. It receives null storage because none exists yet.
    const ComponentResult result = registered(component)->entry(&params, nullptr);
    if (result != noErr) {
        // A refused open gets no close selector, so the entry must undo its own partial work
        // before it returns an error.
        delete record;
        return static_cast<OSErr>(result);
    }
    *instance = reinterpret_cast<ComponentInstance>(record);
    return noErr;
}

ComponentInstance OpenComponent(Component component) {
    ComponentInstance instance = nullptr;
    return OpenAComponent(component, &instance) == noErr ? instance : nullptr;
}

OSErr CloseComponent(ComponentInstance instance) {
    if (instance == nullptr || opened(instance)->kind != RecordKind::instance)
        return static_cast<OSErr>(badComponentInstance);
    const ComponentResult result = callInstance(instance, kComponentCloseSelect);
    // The record goes even when the close selector reports an error, so the handle must not be
    // used again whatever is returned.
    delete opened(instance);
    return static_cast<OSErr>(result);
}

long GetComponentVersion(ComponentInstance instance) {
    if (instance == nullptr || opened(instance)->kind != RecordKind::instance) return badComponentInstance;
    return callInstance(instance, kComponentVersionSelect);
}

ComponentResult CallComponentDispatch(ComponentParameters* params) {
    if (params == nullptr) return paramErr;
    auto* instance = reinterpret_cast<ComponentInstance>(params->params[0]);
    if (instance == nullptr || opened(instance)->kind != RecordKind::instance) return badComponentInstance;
    // The caller's parameter block is passed on unchanged, with the selector and argument slots as
    // the caller filled them.
    return registered(opened(instance)->component)->entry(params, opened(instance)->storage);
}

// Replaces the handle without freeing the previous one; anything that is not an open instance is
// ignored.
void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
    if (instance && opened(instance)->kind == RecordKind::instance) opened(instance)->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance) {
    return instance && opened(instance)->kind == RecordKind::instance ? opened(instance)->storage : nullptr;
}

}  // extern "C"
