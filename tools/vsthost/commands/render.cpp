// vsthost render: an audio file through a plug-in, as a musician runs it.

#include <memory>
#include <string>

#include "file_checks.h"
#include "host_error.h"
#include "render_command.h"
#include "render_command_text.h"
#include "vst_stereo_processor.h"

namespace vsthost {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    // "path: no such plug-in file" in the words of the other render errors.
    tavelmorine::render::requireRegularFile(request.pluginPath, "plug-in file");
    return std::make_unique<VstStereoProcessor>(request.pluginPath);
}

constexpr auto kUsage = tavelmorine::render::renderSynopsis("PLUGIN", "[--precision 32|64] [--block N]");
constexpr auto kSummary = tavelmorine::render::renderSummary("the plug-in into OUT, as a DAW would", "Asym", "vsthost");

const tavelmorine::command_line::CommandRegistration kRender{
    tavelmorine::render::renderCommandWith<&loadPlugin, HostError>(kUsage.view(), kSummary.view())};

}  // namespace

}  // namespace vsthost
