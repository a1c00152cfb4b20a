// claphost render PLUGIN IN OUT [options]: an audio file through the
// plug-in, with the same options and safety as the other hosts' render.
#include <memory>

#include "clap_library.h"
#include "clap_stereo_processor.h"
#include "file_checks.h"
#include "render_command.h"
#include "render_command_text.h"

namespace claphost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    // A macOS bundle is a directory, which the library checks itself.
    if (!ClapLibrary::isBundle(request.pluginPath)) {
        tavelmorine::render::requireRegularFile(request.pluginPath, "plug-in file");
    }
    return std::make_unique<ClapStereoProcessor>(request.pluginPath);
}

constexpr auto kUsage = tavelmorine::render::renderSynopsis("PLUGIN", "[--block N] [--precision 32|64]");
constexpr auto kSummary =
    tavelmorine::render::renderSummary("the plug-in into OUT, as a host would", "Asym", "claphost");

const tavelmorine::command_line::CommandRegistration kRender{
    tavelmorine::render::renderCommandWith<&loadPlugin>(kUsage.view(), kSummary.view())};

}  // namespace

}  // namespace claphost
