// auhost render COMPONENT IN OUT [options]: an audio file through the unit,
// with the same options and safety as the VST host's render.
#include <memory>

#include "au_stereo_processor.h"
#include "commands.h"
#include "file_checks.h"
#include "macho_loader.h"
#include "run_render.h"

namespace auhost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadComponent(const tavelmorine::render::RenderRequest& request) {
    // A macOS bundle is a directory; the loader checks it.
    if (!machoIsImagePath(request.pluginPath.c_str()))
        tavelmorine::render::requireRegularFile(request.pluginPath, "component file");
    return std::make_unique<AuStereoProcessor>(request.pluginPath);
}

}  // namespace

int commandRender(const std::vector<std::string>& arguments) {
    return tavelmorine::render::renderCommand(arguments, &loadComponent, "auhost");
}

}  // namespace auhost
