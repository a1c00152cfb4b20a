// The base of every component object: the instance it belongs to, the open
// lock, and the lifecycle hooks the entry point calls.
#pragma once

#include <pthread.h>

#include "au_platform.h"

class ComponentBase {
public:
    explicit ComponentBase(ComponentInstance instance);
    virtual ~ComponentBase();
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Right after construction, under the open lock.
    virtual void PostConstructor() {}
    // Right before the deleting destructor, on close.
    virtual void PreDestructor() {}
    // The version selector's answer.
    virtual OSStatus Version() { return unimpErr; }

    ComponentInstance GetComponentInstance() const { return mComponentInstance; }
    // The registered type, subtype and manufacturer, from the Component Manager.
    ComponentDescription GetComponentDescription() const;

    // close, version and can-do; anything else is not a component selector.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This);

private:
    ComponentInstance mComponentInstance;
};

// Serialises opens across every instance of the component in the process.
class ComponentInitLocker {
public:
    ComponentInitLocker() { pthread_mutex_lock(&sComponentOpenMutex); }
    ~ComponentInitLocker() { pthread_mutex_unlock(&sComponentOpenMutex); }
    ComponentInitLocker(const ComponentInitLocker&) = delete;
    ComponentInitLocker& operator=(const ComponentInitLocker&) = delete;

    static pthread_mutex_t sComponentOpenMutex;
};
