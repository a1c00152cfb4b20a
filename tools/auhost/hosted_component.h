// The one component this program is built to host. Its codes and entry
// name are the product's; everything else in the host takes them as
// arguments.
#pragma once

#include "TavelmorineAUMetadata.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

struct HostedComponent {
    ComponentDescription description;
    const char* entryName;
    const char* name;  // as the component registers it
};

inline HostedComponent hostedComponent() {
    return {ComponentDescription{tavelmorine::au::kComponentType, tavelmorine::au::kComponentSubType,
                                 tavelmorine::au::kComponentManufacturer, 0, 0},
            tavelmorine::au::kEntryName, tavelmorine::au::kComponentName};
}

}  // namespace auhost
