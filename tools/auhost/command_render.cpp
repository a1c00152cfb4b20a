// auhost render COMPONENT IN OUT [--asym X] [--block N]: an audio file
// through the unit, so the Audio Unit build can be heard on Linux.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "file_render.h"
#include "TavelmorineAUMetadata.h"

namespace auhost {

int commandRender(const std::vector<std::string>& arguments) {
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: auhost render COMPONENT.so IN OUT.wav [--asym X] [--block N]\n");
        return 2;
    }
    FileRenderOptions options;
    for (std::size_t i = 3; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--asym") {
            options.asym = std::strtof(arguments[i + 1].c_str(), nullptr);
        } else if (arguments[i] == "--block") {
            options.blockFrames = static_cast<UInt32>(std::strtoul(arguments[i + 1].c_str(), nullptr, 10));
        } else {
            std::fprintf(stderr, "unknown option %s\n", arguments[i].c_str());
            return 2;
        }
    }
    std::string error;
    auto component = LoadedComponent::load(arguments[0], tavelmorine::au::kEntryName, tavelmorineDescription(), error);
    if (!component) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (renderFile(*component, arguments[1], arguments[2], options, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace auhost
