#pragma once

#include <optional>
#include <string>

namespace tavelmorine::audio_file {

// raw: headerless interleaved stereo floats, little-endian; it carries no
// rate, so it reads as kRawSampleRate.
enum class Container { wav, aiff, flac, ogg, raw };
enum class SampleEncoding { pcm16, pcm24, pcm32, float32, float64, vorbis };

inline constexpr int kRawSampleRate = 44100;

// What a file is written as.
struct AudioFormat {
    Container container = Container::wav;
    SampleEncoding encoding = SampleEncoding::float32;
};

// "32-bit float WAV", "Ogg Vorbis (lossy)", "raw 64-bit float".
std::string describe(const AudioFormat& format);

std::optional<Container> containerFromName(const std::string& name);      // wav|aiff|flac|ogg
std::optional<SampleEncoding> encodingFromBits(const std::string& bits);  // 16|24|32|float|double
// .wav .aif .aiff .flac .ogg ...; never raw: a headerless file is only ever
// chosen on purpose (hasRawName).
std::optional<Container> containerFromExtension(const std::string& path);
bool hasRawName(const std::string& path);  // *.raw

}  // namespace tavelmorine::audio_file
