// lv2host render PLUGIN IN OUT [options]: an audio file through the
// plug-in, with the same options and safety as the other hosts' render.
#include <memory>

#include "lv2_stereo_processor.h"
#include "render_command.h"
#include "render_command_text.h"

namespace lv2host {

namespace {

std::unique_ptr<tavelmorine::render::StereoProcessor> loadPlugin(const tavelmorine::render::RenderRequest& request) {
    return std::make_unique<Lv2StereoProcessor>(request.pluginPath);
}

constexpr auto kUsage = tavelmorine::render::renderSynopsis("PLUGIN", "[--block N]");
constexpr auto kSummary = tavelmorine::render::renderSummary(
    "the LV2 plug-in (its bundle directory or its shared object) into OUT, as a host would", "Asym (the control input)",
    "lv2host");

const tavelmorine::command_line::CommandRegistration kRender{
    tavelmorine::render::renderCommandWith<&loadPlugin>(kUsage.view(), kSummary.view())};

}  // namespace

}  // namespace lv2host
