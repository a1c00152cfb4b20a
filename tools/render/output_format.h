#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavelmorine::render {

enum class Container { wav, aiff, flac, ogg };
enum class SampleEncoding { pcm16, pcm24, pcm32, float32, float64, vorbis };

// What the user asked for on the command line; unset parts take defaults.
struct OutputFormatRequest {
    std::optional<Container> container;
    std::optional<SampleEncoding> encoding;
};

struct OutputFormat {
    Container container = Container::wav;
    SampleEncoding encoding = SampleEncoding::float32;
    std::string description;         // "32-bit float WAV"
    std::vector<std::string> notes;  // what this choice does to the effect's output
};

std::optional<Container> containerFromName(const std::string& name);          // wav|aiff|flac|ogg
std::optional<SampleEncoding> encodingFromBits(const std::string& bits);      // 16|24|32|float|double
std::optional<Container> containerFromExtension(const std::string& path);     // .wav .aif .aiff .flac .ogg ...

// The container comes from --format, else from the output's extension, else
// WAV; the encoding from --bits, else the container's best: 32-bit float for
// WAV and AIFF, 24-bit for FLAC, Vorbis for Ogg. Impossible pairs throw
// RenderError naming the output.
OutputFormat resolveOutputFormat(const OutputFormatRequest& request, const std::string& outputPath);

}  // namespace tavelmorine::render
