// vsthost render: an audio file through a plug-in, as a musician runs it.

#include <memory>
#include <string>

#include "file_checks.h"
#include "host_error.h"
#include "render_command.h"
#include "render_error.h"
#include "vst_stereo_processor.h"

namespace vsthost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    // "path: no such plug-in file" in the words of the other render errors.
    tavelmorine::render::requireRegularFile(request.pluginPath, "plug-in file");
    try {
        return std::make_unique<VstStereoProcessor>(request.pluginPath);
    } catch (const HostError& error) {
        throw tavelmorine::render::RenderError(error.what());
    }
}

const tavelmorine::command_line::CommandRegistration kRender{tavelmorine::render::renderCommandWith<&loadPlugin>(
    "PLUGIN IN OUT [--asym V] [--automation FILE] [--precision 32|64] [--block N] [--format wav|aiff|flac|ogg] "
    "[--bits 16|24|32|float|double]",
    "Renders the audio file IN through the plug-in into OUT, as a DAW would: mono or stereo in, stereo out, "
    "32-bit float WAV unless asked otherwise; Asym fixed or automated over time; a failed render leaves no file. "
    "'vsthost render --help' explains every option.")};

}  // namespace

}  // namespace vsthost
