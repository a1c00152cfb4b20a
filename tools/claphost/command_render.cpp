// claphost render PLUGIN IN OUT [options]: an audio file through the
// plug-in, with the same options and safety as the other hosts' render.
#include <memory>

#include "clap_stereo_processor.h"
#include "commands.h"
#include "file_checks.h"
#include "run_render.h"

namespace claphost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    tavelmorine::render::requireRegularFile(request.pluginPath, "plug-in file");
    return std::make_unique<ClapStereoProcessor>(request.pluginPath);
}

}  // namespace

int commandRender(const std::vector<std::string>& arguments) {
    return tavelmorine::render::renderCommand(arguments, &loadPlugin, "claphost");
}

}  // namespace claphost
