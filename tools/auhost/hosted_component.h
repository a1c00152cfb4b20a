// The one component this program is built to host. Its codes and entry
// name are the product's; everything else in the host takes them as
// arguments.
#pragma once

#include "effect_info.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

struct HostedComponent {
    ComponentDescription description;
    const char* entryName;
    const char* name;  // as the component registers it
};

inline HostedComponent hostedComponent() {
    return {ComponentDescription{tavelmorine::info::au::kComponentType, tavelmorine::info::au::kComponentSubType,
                                 tavelmorine::info::au::kComponentManufacturer, 0, 0},
            tavelmorine::info::au::kEntryName, tavelmorine::info::au::kComponentName};
}

}  // namespace auhost
