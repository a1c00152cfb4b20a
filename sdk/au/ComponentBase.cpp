/*
 * Answers the selectors common to every component and looks up the instance's registered
 * description. Open is absent from the dispatch because the entry point creates the object before
 * there is one to dispatch to.
 */
#include "ComponentBase.h"

#include "component_arguments.h"

pthread_mutex_t ComponentInitLocker::sComponentOpenMutex = PTHREAD_MUTEX_INITIALIZER;

ComponentBase::ComponentBase(ComponentInstance instance) : mComponentInstance(instance) {}

ComponentBase::~ComponentBase() = default;

ComponentDescription ComponentBase::GetComponentDescription() const {
    ComponentDescription description{};
    // The Component Manager accepts an instance wherever it takes a component.
    GetComponentInfo(reinterpret_cast<Component>(mComponentInstance), &description, nullptr, nullptr, nullptr);
    return description;
}

OSStatus ComponentBase::ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This) {
    switch (params->what) {
        case kComponentCloseSelect:
            // The hook runs while the derived object is still whole, so overrides are reached;
            // after the delete, This must not be touched.
            This->PreDestructor();
            delete This;
            return noErr;
        case kComponentVersionSelect:
            return This->Version();
        case kComponentCanDoSelect: {
            // Slot 0 is the instance, so the queried selector is in slot 1. The answer is 1 or 0,
            // not an error code.
            const auto selector = componentSlot<SInt16>(params, 1);
            return selector == kComponentOpenSelect || selector == kComponentCloseSelect ||
                   selector == kComponentCanDoSelect || selector == kComponentVersionSelect;
        }
        default:
            return badComponentSelector;
    }
}
