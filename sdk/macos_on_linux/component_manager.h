// The Component Manager interface (CoreServices): component registration,
// instances, their storage, and the ComponentParameters record through which
// every call reaches a component's entry function. Stand-in for the system
// framework; same names and C signatures, LP64 layout.
#pragma once

#include <cstddef>

#include "mac_types.h"

extern "C" {

typedef SInt32 ComponentResult;
typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;

// The arguments of one component call. On LP64 every argument occupies one
// long-sized slot, the instance first, then the selector's arguments in
// declaration order; a narrower argument lies in the slot's low bytes.
struct ComponentParameters {
    UInt8 flags;      // 0
    UInt8 paramSize;  // bytes of arguments after the instance; not relied on
    SInt16 what;      // the selector
    UInt32 padding;   // LP64 only: aligns the slots to 8 bytes
    long params[1];   // params[0] = instance, params[1..n] = arguments
};

// entry(params, storage): storage is what open passed to SetComponentInstanceStorage.
typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* params, Handle storage);
typedef ComponentRoutineProcPtr ComponentRoutineUPP;

struct ComponentDescription {
    OSType componentType;          // e.g. 'aufx'
    OSType componentSubType;       // the component's own code
    OSType componentManufacturer;  // the maker's code
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

enum : SInt16 {
    kComponentOpenSelect = -1,        // instance; create the object; 0
    kComponentCloseSelect = -2,       // instance; destroy the object; 0
    kComponentCanDoSelect = -3,       // SInt16 selector; 1 or 0
    kComponentVersionSelect = -4,     // no arguments; the version
    kComponentRegisterSelect = -5,    // no arguments
    kComponentTargetSelect = -6,      // ComponentInstance target
    kComponentUnregisterSelect = -7,  // no arguments
};

enum : ComponentResult {
    badComponentInstance = static_cast<ComponentResult>(0x80008001u),
    badComponentSelector = static_cast<ComponentResult>(0x80008002u),
};

// Registers an entry function under a description; null on failure.
Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry, SInt16 global,
                            Handle name, Handle info, Handle icon);
OSErr UnregisterComponent(Component component);
// Accepts a Component or one of its ComponentInstances, as the system does.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info,
                       Handle icon);

// Creates an instance record and sends it the open selector; on failure the
// record is gone and the component's result is returned.
OSErr OpenAComponent(Component component, ComponentInstance* instance);
ComponentInstance OpenComponent(Component component);
// Sends the close selector and destroys the record.
OSErr CloseComponent(ComponentInstance instance);
// The instance's version selector answer (negative on failure).
long GetComponentVersion(ComponentInstance instance);
// Calls the entry of the instance in params[0] with its storage.
ComponentResult CallComponentDispatch(ComponentParameters* params);

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);
Handle GetComponentInstanceStorage(ComponentInstance instance);

}  // extern "C"

static_assert(offsetof(ComponentParameters, flags) == 0);
static_assert(offsetof(ComponentParameters, paramSize) == 1);
static_assert(offsetof(ComponentParameters, what) == 2);
static_assert(sizeof(long) != 8 || offsetof(ComponentParameters, params) == 8, "LP64: slots start at 8");
static_assert(sizeof(long) == sizeof(void*), "a slot holds a pointer");
static_assert(sizeof(ComponentDescription) == 20);
