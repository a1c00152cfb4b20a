// auhost render: an audio file through the unit, with the same options and
// safety as the VST host's render.

#include <memory>

#include "au_host_error.h"
#include "au_stereo_processor.h"
#include "command_registry.h"
#include "file_checks.h"
#include "hosted_component.h"
#include "macho_loader.h"
#include "render_arguments.h"
#include "render_error.h"
#include "run_render.h"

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

int runRenderCommand(const tavelmorine::command_line::Invocation& invocation) {
    return tavelmorine::render::renderCommand(invocation.arguments, &loadComponent, invocation.program);
}

const tavelmorine::command_line::CommandRegistration kRender{{
    "render",
    "COMPONENT IN OUT [--asym V] [--automation FILE] [--block N] [--format wav|aiff|flac|ogg] "
    "[--bits 16|24|32|float|double]",
    "Renders the audio file IN through the unit into OUT, as a host would: mono or stereo in, stereo out, "
    "32-bit float WAV unless asked otherwise; Asym fixed or automated over time; a failed render leaves no file. "
    "'auhost render --help' explains every option.",
    &runRenderCommand,
    &tavelmorine::render::renderUsage,
}};

}  // namespace

}  // namespace auhost
