// The component's one exported function, named by the registration.
#include "ComponentEntryPoint.h"
#include "tavelmorine.h"

extern "C" __attribute__((visibility("default"))) ComponentResult TavelmorineEntry(ComponentParameters* params,
                                                                                   Tavelmorine* storage) {
    return ComponentEntryPoint<Tavelmorine>::Dispatch(params, storage);
}
