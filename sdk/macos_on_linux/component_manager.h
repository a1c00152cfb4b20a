// The Component Manager interface (CoreServices): the records, selectors and
// instance calls are the framework declarations of sdk/macos_frameworks; the
// Linux library adds the calls by which hosts register, open and call
// components. LP64 layout. An argument slot narrower than a long holds the
// argument in its low bytes; GetComponentInfo accepts a Component or one of
// its ComponentInstances, as the system does.
#pragma once

#include <CoreServices/CoreServices.h>

#include <cstddef>

extern "C" {

// Registers an entry function under a description; null on failure.
Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry, SInt16 global,
                            Handle name, Handle info, Handle icon);
OSErr UnregisterComponent(Component component);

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

}  // extern "C"

static_assert(offsetof(ComponentParameters, flags) == 0);
static_assert(offsetof(ComponentParameters, paramSize) == 1);
static_assert(offsetof(ComponentParameters, what) == 2);
static_assert(sizeof(long) != 8 || offsetof(ComponentParameters, params) == 8, "LP64: slots start at 8");
static_assert(sizeof(long) == sizeof(void*), "a slot holds a pointer");
static_assert(sizeof(ComponentDescription) == 20);
