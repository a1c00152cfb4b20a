// claphost render PLUGIN IN OUT [options]: an audio file through the
// plug-in, with the same options and safety as the other hosts' render.
#include <memory>

#include "clap_library.h"
#include "clap_stereo_processor.h"
#include "file_checks.h"
#include "render_command.h"

namespace claphost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    // A macOS bundle is a directory, which the library checks itself.
    if (!ClapLibrary::isBundle(request.pluginPath)) {
        tavelmorine::render::requireRegularFile(request.pluginPath, "plug-in file");
    }
    return std::make_unique<ClapStereoProcessor>(request.pluginPath);
}

const tavelmorine::command_line::CommandRegistration kRender{tavelmorine::render::renderCommandWith<&loadPlugin>(
    "PLUGIN IN OUT [--asym V] [--automation FILE] [--block N] [--precision 32|64] [--format wav|aiff|flac|ogg] "
    "[--bits 16|24|32|float|double]",
    "Renders the audio file IN through the plug-in into OUT, as a host would: mono or stereo in, stereo out, "
    "32-bit float WAV unless asked otherwise; Asym fixed or automated over time; a failed render leaves no file. "
    "'claphost render --help' explains every option.")};

}  // namespace

}  // namespace claphost
