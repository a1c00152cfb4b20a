#include "output_format.h"

#include <algorithm>
#include <cctype>

#include "render_error.h"

namespace tavelmorine::render {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* containerName(Container container) {
    switch (container) {
        case Container::wav: return "WAV";
        case Container::aiff: return "AIFF";
        case Container::flac: return "FLAC";
        case Container::ogg: return "Ogg";
    }
    return "WAV";
}

const char* encodingName(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::pcm16: return "16-bit integer";
        case SampleEncoding::pcm24: return "24-bit integer";
        case SampleEncoding::pcm32: return "32-bit integer";
        case SampleEncoding::float32: return "32-bit float";
        case SampleEncoding::float64: return "64-bit float";
        case SampleEncoding::vorbis: return "Vorbis (lossy)";
    }
    return "";
}

SampleEncoding defaultEncoding(Container container) {
    switch (container) {
        case Container::flac: return SampleEncoding::pcm24;
        case Container::ogg: return SampleEncoding::vorbis;
        case Container::wav:
        case Container::aiff: break;
    }
    return SampleEncoding::float32;
}

// The effect adds its dither below the last bit of every 32-bit float sample
// and lifts digital silence to a floor near -150 dBFS: both live below a
// 24-bit step, let alone a 16-bit one.
void addDepthNotes(SampleEncoding encoding, std::vector<std::string>& notes) {
    switch (encoding) {
        case SampleEncoding::pcm16:
        case SampleEncoding::pcm24:
            notes.push_back(std::string(encoding == SampleEncoding::pcm16 ? "16" : "24") +
                            "-bit output: the effect's dither and its noise floor lie far below one " +
                            (encoding == SampleEncoding::pcm16 ? "16" : "24") +
                            "-bit step, so they are rounded away; the file holds the saturated signal "
                            "rounded to the nearest step, without new dither. Keep the default 32-bit "
                            "float to keep every bit the effect made.");
            break;
        case SampleEncoding::pcm32:
            notes.push_back("32-bit integer output: loud samples convert exactly, but samples quieter than "
                            "about -48 dBFS (2^-8), the dither and the noise floor are rounded to 32-bit steps. "
                            "Keep the default 32-bit float to keep every bit the effect made.");
            break;
        case SampleEncoding::vorbis:
            notes.push_back("Ogg Vorbis is lossy: the dither and the finest detail of the effect are not kept. "
                            "Use it for listening, not for comparing renders.");
            break;
        case SampleEncoding::float32:
        case SampleEncoding::float64: break;
    }
}

}  // namespace

std::optional<Container> containerFromName(const std::string& name) {
    const std::string n = lowercase(name);
    if (n == "wav") return Container::wav;
    if (n == "aiff" || n == "aif") return Container::aiff;
    if (n == "flac") return Container::flac;
    if (n == "ogg") return Container::ogg;
    return std::nullopt;
}

std::optional<SampleEncoding> encodingFromBits(const std::string& bits) {
    const std::string b = lowercase(bits);
    if (b == "16") return SampleEncoding::pcm16;
    if (b == "24") return SampleEncoding::pcm24;
    if (b == "32") return SampleEncoding::pcm32;
    if (b == "float") return SampleEncoding::float32;
    if (b == "double") return SampleEncoding::float64;
    return std::nullopt;
}

std::optional<Container> containerFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const std::string extension = lowercase(path.substr(dot + 1));
    if (extension == "wav" || extension == "wave") return Container::wav;
    if (extension == "aif" || extension == "aiff" || extension == "aifc") return Container::aiff;
    if (extension == "flac") return Container::flac;
    if (extension == "ogg" || extension == "oga") return Container::ogg;
    return std::nullopt;
}

OutputFormat resolveOutputFormat(const OutputFormatRequest& request, const std::string& outputPath) {
    OutputFormat format;
    format.container = request.container.value_or(containerFromExtension(outputPath).value_or(Container::wav));
    format.encoding = request.encoding.value_or(defaultEncoding(format.container));

    if (format.container == Container::flac &&
        format.encoding != SampleEncoding::pcm16 && format.encoding != SampleEncoding::pcm24) {
        throw RenderError(outputPath + ": FLAC holds 16 or 24-bit integers only; use --bits 16 or --bits 24, "
                                       "or --format wav for float");
    }
    if (format.container == Container::ogg && format.encoding != SampleEncoding::vorbis) {
        throw RenderError(outputPath + ": Ogg Vorbis is lossy and has no bit depth; leave out --bits");
    }
    if (format.container != Container::ogg && format.encoding == SampleEncoding::vorbis) {
        throw RenderError(outputPath + ": Vorbis needs the Ogg container");
    }
    format.description = std::string(encodingName(format.encoding)) + " " + containerName(format.container);
    if (format.encoding == SampleEncoding::vorbis) format.description = "Ogg Vorbis (lossy)";
    if (request.container && containerFromExtension(outputPath) && *containerFromExtension(outputPath) != format.container) {
        format.notes.push_back(std::string("the output's name ends in another format's extension; the file holds ") +
                               format.description + ".");
    }
    addDepthNotes(format.encoding, format.notes);
    return format;
}

}  // namespace tavelmorine::render
