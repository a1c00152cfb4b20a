#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "render_request.h"
#include "stereo_processor.h"

namespace tavelmorine::render {

// Makes the effect for a request (a host loads request.pluginPath here).
// Throws RenderError naming the plug-in file when it cannot.
using ProcessorFactory = std::function<std::unique_ptr<StereoProcessor>(const RenderRequest&)>;

struct RenderSummary {
    std::int64_t frames = 0;
    int sampleRate = 0;
    int inputChannels = 0;
    OutputFormat format;
    double peak = 0.0;
};

// The whole render: checks every file before it writes anything, renders into
// a temporary file beside OUT and moves it into place only when all went
// well. Notes go to `messages`. Throws RenderError.
RenderSummary render(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::ostream& messages);

// render() for a command: prints "program: error: ..." on failure and a
// one-line summary on success. Returns the process exit status (0 or 1).
int runRender(const RenderRequest& request, const ProcessorFactory& makeProcessor, const std::string& program,
              std::ostream& messages);

// A host's whole "render" subcommand: the words after "render" in, an exit
// status out (2 for a bad command line).
int renderCommand(const std::vector<std::string>& words, const ProcessorFactory& makeProcessor,
                  const std::string& program);

}  // namespace tavelmorine::render
