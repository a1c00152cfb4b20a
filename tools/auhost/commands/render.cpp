// auhost render: an audio file through the unit, with the same options and
// safety as the VST host's render.

#include <memory>

#include "au_host_error.h"
#include "au_stereo_processor.h"
#include "file_checks.h"
#include "hosted_component.h"
#include "macho_loader.h"
#include "render_command.h"
#include "render_command_text.h"

namespace auhost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadComponent(const tavelmorine::render::RenderRequest& request) {
    // A macOS bundle is a directory; the loader checks it.
    if (!machoIsImagePath(request.pluginPath.c_str()))
        tavelmorine::render::requireRegularFile(request.pluginPath, "component file");
    const HostedComponent hosted = hostedComponent();
    return std::make_unique<AuStereoProcessor>(request.pluginPath, hosted.entryName, hosted.description);
}

constexpr auto kUsage = tavelmorine::render::renderSynopsis("COMPONENT", "[--block N]");
constexpr auto kSummary = tavelmorine::render::renderSummary("the unit into OUT, as a host would", "Asym", "auhost");

const tavelmorine::command_line::CommandRegistration kRender{
    tavelmorine::render::renderCommandWith<&loadComponent, HostError>(kUsage.view(), kSummary.view())};

}  // namespace

}  // namespace auhost
