// lv2host render PLUGIN IN OUT [options]: an audio file through the
// plug-in, with the same options and safety as the other hosts' render.
#include <memory>

#include "lv2_stereo_processor.h"
#include "render_command.h"

namespace lv2host {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    return std::make_unique<Lv2StereoProcessor>(request.pluginPath);
}

const tavelmorine::command_line::CommandRegistration kRender{tavelmorine::render::renderCommandWith<&loadPlugin>(
    "PLUGIN IN OUT [--asym V] [--automation FILE] [--block N] [--format wav|aiff|flac|ogg] "
    "[--bits 16|24|32|float|double]",
    "Renders the audio file IN through the LV2 plug-in (its bundle directory or its shared object) into OUT, as a "
    "host would: mono or stereo in, stereo out, 32-bit float WAV unless asked otherwise; Asym (the control input) "
    "fixed or automated over time; a failed render leaves no file. 'lv2host render --help' explains every option.")};

}  // namespace

}  // namespace lv2host
