#include "audio_format.h"

#include <algorithm>
#include <cctype>

namespace tavelmorine::audio_file {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* containerName(Container container) {
    switch (container) {
        case Container::wav:
            return "WAV";
        case Container::aiff:
            return "AIFF";
        case Container::flac:
            return "FLAC";
        case Container::ogg:
            return "Ogg";
        case Container::raw:
            return "raw";
        case Container::rf64:
            return "RF64";
        case Container::w64:
            return "W64";
    }
    return "WAV";
}

const char* encodingName(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::pcm16:
            return "16-bit integer";
        case SampleEncoding::pcm24:
            return "24-bit integer";
        case SampleEncoding::pcm32:
            return "32-bit integer";
        case SampleEncoding::float32:
            return "32-bit float";
        case SampleEncoding::float64:
            return "64-bit float";
        case SampleEncoding::vorbis:
            return "Vorbis (lossy)";
    }
    return "";
}

}  // namespace

std::size_t bytesPerSample(SampleEncoding encoding) noexcept {
    switch (encoding) {
        case SampleEncoding::pcm16:
            return 2;
        case SampleEncoding::pcm24:
            return 3;
        case SampleEncoding::pcm32:
        case SampleEncoding::float32:
            return 4;
        case SampleEncoding::float64:
            return 8;
        case SampleEncoding::vorbis:
            break;
    }
    return 0;
}

AudioFormat formatForLength(const AudioFormat& format, std::int64_t frames, int channels,
                            std::uint64_t maxWavDataBytes) {
    AudioFormat result = format;
    if (format.container != Container::wav || frames <= 0 || channels <= 0) return result;
    const std::uint64_t frameBytes = bytesPerSample(format.encoding) * static_cast<std::uint64_t>(channels);
    if (frameBytes != 0 && static_cast<std::uint64_t>(frames) > maxWavDataBytes / frameBytes) {
        result.container = Container::rf64;
    }
    return result;
}

std::string describe(const AudioFormat& format) {
    if (format.encoding == SampleEncoding::vorbis) return "Ogg Vorbis (lossy)";
    if (format.container == Container::raw) return std::string("raw ") + encodingName(format.encoding);
    return std::string(encodingName(format.encoding)) + " " + containerName(format.container);
}

std::optional<Container> containerFromName(const std::string& name) {
    const std::string n = lowercase(name);
    if (n == "wav") return Container::wav;
    if (n == "aiff" || n == "aif") return Container::aiff;
    if (n == "flac") return Container::flac;
    if (n == "ogg") return Container::ogg;
    if (n == "w64") return Container::w64;
    if (n == "rf64") return Container::rf64;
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
    if (extension == "w64") return Container::w64;
    if (extension == "rf64") return Container::rf64;
    return std::nullopt;
}

bool hasRawName(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".raw") == 0; }

}  // namespace tavelmorine::audio_file
