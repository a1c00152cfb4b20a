#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio_format.h"

namespace tavelmorine::render {

// What the user asked for on the command line; unset parts take defaults.
struct OutputFormatRequest {
    std::optional<audio_file::Container> container;
    std::optional<audio_file::SampleEncoding> encoding;
};

struct OutputFormat : audio_file::AudioFormat {
    std::string description;         // "32-bit float WAV"
    std::vector<std::string> notes;  // what this choice does to the effect's output
};

// The container comes from --format, else from the output's extension, else
// WAV; the encoding from --bits, else the container's best: 32-bit float for
// WAV and AIFF, 24-bit for FLAC, Vorbis for Ogg. Impossible pairs throw
// RenderError naming the output.
OutputFormat resolveOutputFormat(const OutputFormatRequest& request, const std::string& outputPath);

}  // namespace tavelmorine::render
