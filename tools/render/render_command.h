#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "command_registry.h"
#include "render_arguments.h"
#include "render_error.h"
#include "render_request.h"
#include "run_render.h"
#include "stereo_processor.h"

namespace tavelmorine::render {

// How a host makes its effect for a request. Throws RenderError naming the
// plug-in file when it cannot.
using ProcessorLoader = std::unique_ptr<StereoProcessor> (*)(const RenderRequest& request);

// `load`, with its hosting library's HostFailure told as a render error
// ("PROGRAM: error: WHY"); with HostFailure void, `load` as it is.
template <ProcessorLoader load, typename HostFailure>
std::unique_ptr<StereoProcessor> loadTellingFailures(const RenderRequest& request) {
    if constexpr (std::is_void_v<HostFailure>) {
        return load(request);
    } else {
        try {
            return load(request);
        } catch (const HostFailure& failure) {
            throw RenderError(failure.what());
        }
    }
}

template <ProcessorLoader load, typename HostFailure>
int runRenderWith(const command_line::Invocation& invocation) {
    return renderCommand(invocation.arguments, &loadTellingFailures<load, HostFailure>, invocation.program);
}

// A host's "render" command for the registry: the host's synopsis and
// summary (render_command_text.h), its loader, and the help every host's
// render shares. A HostFailure that the loader lets through is told as a
// render error; any other failure reaches the program's own error line
// ("PROGRAM render: WHY").
template <ProcessorLoader load, typename HostFailure = void>
constexpr command_line::Command renderCommandWith(std::string_view usage, std::string_view summary) {
    return {"render", usage, summary, &runRenderWith<load, HostFailure>, &renderUsage};
}

}  // namespace tavelmorine::render
