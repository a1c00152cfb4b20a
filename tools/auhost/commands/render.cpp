// auhost render: an audio file through the unit, with the same options and
// safety as the VST host's render.

#include <memory>

#include "au_host_error.h"
#include "au_stereo_processor.h"
#include "file_checks.h"
#include "hosted_component.h"
#include "macho_loader.h"
#include "render_command.h"
#include "render_error.h"

namespace auhost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadComponent(const tavelmorine::render::RenderRequest& request) {
    // A macOS bundle is a directory; the loader checks it.
    if (!machoIsImagePath(request.pluginPath.c_str()))
        tavelmorine::render::requireRegularFile(request.pluginPath, "component file");
    const HostedComponent hosted = hostedComponent();
    try {
        return std::make_unique<AuStereoProcessor>(request.pluginPath, hosted.entryName, hosted.description);
    } catch (const HostError& error) {
        throw tavelmorine::render::RenderError(error.what());
    }
}

const tavelmorine::command_line::CommandRegistration kRender{tavelmorine::render::renderCommandWith<&loadComponent>(
    "COMPONENT IN OUT [--asym V] [--automation FILE] [--block N] [--format wav|aiff|flac|ogg] "
    "[--bits 16|24|32|float|double]",
    "Renders the audio file IN through the unit into OUT, as a host would: mono or stereo in, stereo out, "
    "32-bit float WAV unless asked otherwise; Asym fixed or automated over time; a failed render leaves no file. "
    "'auhost render --help' explains every option.")};

}  // namespace

}  // namespace auhost
