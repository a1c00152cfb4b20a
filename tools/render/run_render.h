#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "audio_format.h"
#include "file_checks.h"
#include "render_loop.h"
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

struct RenderedFile {
    std::int64_t frames = 0;
    double peak = 0.0;
    std::int64_t samplesBeyondFullScale = 0;
    std::int64_t notANumber = 0;  // NaN samples written as 0 in integer output
};

// What every command that renders into a file shares, once its files are
// checked: the reader streamed through the processor into a temporary file
// beside outputPath, moved into place only when all went well, so a failed
// or interrupted (Ctrl-C) render leaves nothing behind and an older output
// as it was; a progress bar on a terminal. Throws RenderError or
// audio_file::AudioFileError.
// This form refuses an OUT that is not a regular file or is write-protected.
RenderedFile renderToFile(AudioReader& reader, const std::string& outputPath, const audio_file::AudioFormat& format,
                          StereoProcessor& processor, const RenderSettings& settings);
// This one writes to a target checkOutputTarget has approved.
RenderedFile renderToFile(AudioReader& reader, const OutputTarget& target, const std::string& outputPath,
                          const audio_file::AudioFormat& format, StereoProcessor& processor,
                          const RenderSettings& settings);

// The whole render: checks every file before it writes anything, then
// renderToFile. Notes go to `messages`. Throws RenderError or AudioFileError.
RenderSummary render(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::ostream& messages);

// render() for a command: prints "program: error: ..." on failure and a
// one-line summary on success. Returns the process exit status (0 or 1).
int runRender(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::string_view program,
              std::ostream& messages);

// A host's whole "render" command: the words after "render" in, an exit
// status out. Throws command_line::UsageError for a bad command line.
int renderCommand(std::span<const std::string> words, const ProcessorFactory& makeProcessor, std::string_view program);

}  // namespace tavelmorine::render
