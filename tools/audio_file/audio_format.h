#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavelmorine::audio_file {

// raw: headerless interleaved stereo floats, little-endian; it carries no
// rate, so it reads as kRawSampleRate. rf64 is WAV with 64-bit sizes, for
// more data than RIFF's 32-bit sizes hold; w64 is the other such form.
enum class Container { wav, aiff, flac, ogg, raw, rf64, w64 };
enum class SampleEncoding { pcm16, pcm24, pcm32, float32, float64, vorbis };

inline constexpr int kRawSampleRate = 44100;

// What a file is written as.
struct AudioFormat {
    Container container = Container::wav;
    SampleEncoding encoding = SampleEncoding::float32;
};

// The most sample data a plain WAV file holds: its sizes are 32-bit and
// count the header too.
inline constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 80;

// Bytes of one sample; 0 for Vorbis.
std::size_t bytesPerSample(SampleEncoding encoding) noexcept;

// The format a file of `frames` frames is written in: a WAV too long for
// 32-bit sizes becomes RF64; everything else stays as it is. Decided before
// the first byte is written.
AudioFormat formatForLength(const AudioFormat& format, std::int64_t frames, int channels,
                            std::uint64_t maxWavDataBytes = kMaxWavDataBytes);

// "32-bit float WAV", "Ogg Vorbis (lossy)", "raw 64-bit float".
std::string describe(const AudioFormat& format);

std::optional<Container> containerFromName(const std::string& name);      // wav|aiff|flac|ogg|w64|rf64
std::optional<SampleEncoding> encodingFromBits(const std::string& bits);  // 16|24|32|float|double
// .wav .aif .aiff .flac .ogg ...; never raw: a headerless file is only ever
// chosen on purpose (hasRawName).
std::optional<Container> containerFromExtension(const std::string& path);
bool hasRawName(const std::string& path);  // *.raw

}  // namespace tavelmorine::audio_file
