// The component's dispatch: open creates the object, everything else goes to
// the class's dispatcher. No exception ever leaves here.
#pragma once

#include <memory>
#include <new>

#include "ComponentBase.h"
#include "component_arguments.h"

template <class Class>
class ComponentEntryPoint {
public:
    // any thread; opens are serialised by the open lock, other selectors by the host
    static OSStatus Dispatch(ComponentParameters* params, Class* This) {
        if (params == nullptr) return paramErr;
        OSStatus result = noErr;
        try {
            if (params->what == kComponentOpenSelect) {
                result = Open(params);
            } else {
                if (This == nullptr) return paramErr;
                result = Class::ComponentEntryDispatch(params, This);
            }
        } catch (const std::bad_alloc&) {
            result = memFullErr;
        } catch (OSStatus error) {
            result = error;
        } catch (OSErr error) {
            result = error;  // sign-extended
        } catch (...) {
            result = -1;
        }
        return result;
    }

private:
    static OSStatus Open(ComponentParameters* params) {
        ComponentInitLocker lock;  // released by the unwind as well
        const auto instance = componentSlot<ComponentInstance>(params, 0);
        // Without an instance there is nowhere to keep the object; it would leak.
        if (instance == nullptr) return paramErr;
        // A throwing constructor frees the memory; a throwing PostConstructor
        // takes the object with it.
        std::unique_ptr<Class> object(new Class(instance));
        object->PostConstructor();
        SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(object.release()));
        return noErr;
    }
};
