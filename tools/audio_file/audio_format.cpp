/*
 * Maps between audio format values and the text users type or read, and decides when a WAV must
 * become RF64. Two constant tables hold the facts; the lookups by name, extension and bit depth
 * search them, and describe() builds its messages from them. Name lookups ignore case and return
 * nullopt when nothing matches.
 */
#include "audio_format.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <iterator>
#include <string_view>

namespace tavelmorine::audio_file {
namespace {

std::string lowercase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so characters pass through as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What the tools know of each container: its name in messages, the names
// --format takes and the file extensions that mean it.
struct ContainerFacts {
    Container container;
    const char* name;
    std::array<std::string_view, 3> optionNames;  // unused places empty
    std::array<std::string_view, 3> extensions;
};

// The raw row has neither option names nor extensions, so no lookup by text can return raw. Names
// are stored in lowercase because the search lowercases only the wanted text.
const ContainerFacts kContainers[] = {
    {Container::wav, "WAV", {"wav"}, {"wav", "wave"}},
    {Container::aiff, "AIFF", {"aiff", "aif"}, {"aif", "aiff", "aifc"}},
    {Container::flac, "FLAC", {"flac"}, {"flac"}},
    {Container::ogg, "Ogg", {"ogg"}, {"ogg", "oga"}},
    {Container::raw, "raw", {}, {}},
    {Container::rf64, "RF64", {"rf64"}, {"rf64"}},
    {Container::w64, "W64", {"w64"}, {"w64"}},
};

// Each sample encoding: its name in messages, the value --bits takes for
// it, and its size in a file (0 where it has none of its own).
struct EncodingFacts {
    SampleEncoding encoding;
    const char* name;
    std::string_view bitsName;
    std::size_t bytes;
};

const EncodingFacts kEncodings[] = {
    {SampleEncoding::pcm16, "16-bit integer", "16", 2},
    {SampleEncoding::pcm24, "24-bit integer", "24", 3},
    {SampleEncoding::pcm32, "32-bit integer", "32", 4},
    {SampleEncoding::float32, "32-bit float", "float", 4},
    {SampleEncoding::float64, "64-bit float", "double", 8},
    {SampleEncoding::vorbis, "Vorbis (lossy)", "", 0},
};

const ContainerFacts& factsOf(Container container) {
    // The result is dereferenced without a check for the end, so a new Container value needs a row
    // in kContainers. The encoding overload below relies on kEncodings in the same way.
    return *std::find_if(std::begin(kContainers), std::end(kContainers),
                         [&](const ContainerFacts& facts) { return facts.container == container; });
}

const EncodingFacts& factsOf(SampleEncoding encoding) {
    return *std::find_if(std::begin(kEncodings), std::end(kEncodings),
                         [&](const EncodingFacts& facts) { return facts.encoding == encoding; });
}

bool contains(const std::array<std::string_view, 3>& names, const std::string& name) {
    // Unused places in the arrays are empty strings, so an empty name would match them if it were
    // not turned away first.
    return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

// The pointer to member selects which column to search, optionNames or extensions, so both public
// lookups share this loop.
std::optional<Container> containerNamed(const std::string& name,
                                        std::array<std::string_view, 3> ContainerFacts::*names) {
    const std::string wanted = lowercase(name);
    for (const ContainerFacts& facts : kContainers)
        if (contains(facts.*names, wanted)) return facts.container;
    return std::nullopt;
}

}  // namespace

std::size_t bytesPerSample(SampleEncoding encoding) noexcept { return factsOf(encoding).bytes; }

AudioFormat formatForLength(const AudioFormat& format, std::int64_t frames, int channels,
                            std::uint64_t maxWavDataBytes) {
    AudioFormat result = format;
    // An unknown or empty length leaves the format alone, as do containers other than WAV.
    if (format.container != Container::wav || frames <= 0 || channels <= 0) return result;
    const std::uint64_t frameBytes = bytesPerSample(format.encoding) * static_cast<std::uint64_t>(channels);
    // Dividing the limit avoids overflow in frames * frameBytes. Stereo float32 has 8-byte frames,
    // so with the default limit of 4294967215 bytes, 536870901 frames stay WAV and one more gives
    // RF64. The zero test guards the division for Vorbis, which has no fixed sample size.
    if (frameBytes != 0 && static_cast<std::uint64_t>(frames) > maxWavDataBytes / frameBytes) {
        result.container = Container::rf64;
    }
    return result;
}

std::string describe(const AudioFormat& format) {
    // Vorbis is answered before the container is looked at, as its text already names Ogg.
    if (format.encoding == SampleEncoding::vorbis) return "Ogg Vorbis (lossy)";
    const char* encoding = factsOf(format.encoding).name;
    if (format.container == Container::raw) return std::string("raw ") + encoding;
    return std::string(encoding) + " " + factsOf(format.container).name;
}

std::optional<Container> containerFromName(const std::string& name) {
    return containerNamed(name, &ContainerFacts::optionNames);
}

std::optional<SampleEncoding> encodingFromBits(const std::string& bits) {
    const std::string wanted = lowercase(bits);
    // Vorbis has an empty bitsName; skipping it keeps an empty argument from selecting it.
    for (const EncodingFacts& facts : kEncodings)
        if (!facts.bitsName.empty() && facts.bitsName == wanted) return facts.encoding;
    return std::nullopt;
}

std::optional<Container> containerFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "take.1/mix" has no extension, while
    // "take.1/mix.WAV" yields "WAV", which matches wav.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    return containerNamed(path.substr(dot + 1), &ContainerFacts::extensions);
}

// Unlike the extension lookup this is case-sensitive: "a.raw" matches, "a.RAW" does not.
bool hasRawName(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".raw") == 0; }

}  // namespace tavelmorine::audio_file
