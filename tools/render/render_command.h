#pragma once

#include <memory>
#include <string_view>

#include "command_registry.h"
#include "render_arguments.h"
#include "render_request.h"
#include "run_render.h"
#include "stereo_processor.h"

namespace tavelmorine::render {

// How a host makes its effect for a request. Throws RenderError naming the
// plug-in file when it cannot.
using ProcessorLoader = std::unique_ptr<StereoProcessor> (*)(const RenderRequest& request);

template <ProcessorLoader load>
int runRenderWith(const command_line::Invocation& invocation) {
    return renderCommand(invocation.arguments, load, invocation.program);
}

// A host's "render" command for the registry: the host's synopsis and
// summary, its loader, and the help every host's render shares.
template <ProcessorLoader load>
constexpr command_line::Command renderCommandWith(std::string_view usage, std::string_view summary) {
    return {"render", usage, summary, &runRenderWith<load>, &renderUsage};
}

}  // namespace tavelmorine::render
