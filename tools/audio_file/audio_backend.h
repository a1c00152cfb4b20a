#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "audio_file_info.h"
#include "audio_format.h"

namespace tavelmorine::audio_file {

// Interleaved frames from an audio file, however it is decoded. Integer
// samples arrive scaled to -1..1 (divided by 2^(bits-1)); float samples as
// stored. Reads return the frames read, 0 at the end; errors throw
// AudioFileError.
class InterleavedReader {
public:
    virtual ~InterleavedReader() = default;
    virtual const AudioFileInfo& info() const noexcept = 0;
    virtual std::size_t readFrames(float* interleaved, std::size_t frames) = 0;
    virtual std::size_t readFrames(double* interleaved, std::size_t frames) = 0;
};

// Interleaved frames into an audio file. Integer encodings clip what lies
// beyond full scale. finish() completes the header; errors throw.
class InterleavedWriter {
public:
    virtual ~InterleavedWriter() = default;
    virtual void writeFrames(const float* interleaved, std::size_t frames) = 0;
    virtual void writeFrames(const double* interleaved, std::size_t frames) = 0;
    virtual void finish() = 0;
};

struct ReadOptions {
    // Headerless files cannot say what they hold, so only a caller that
    // expects them sets this: files named *.raw are then read as
    // interleaved stereo of this encoding (float32 or float64).
    std::optional<SampleEncoding> rawEncoding;
};

// Headerless raw files where the options ask for them; every other file
// through the platform's decoder: libsndfile where it exists, our own WAV
// code on Windows. Refuses files it cannot decode with "path: not an audio
// file this tool can read (...)".
std::unique_ptr<InterleavedReader> openAudioInput(const std::string& path, const ReadOptions& options = {});

// Throws AudioFileError naming the output when this build cannot write the
// format (at that rate).
void requireWritableFormat(const AudioFormat& format, const std::string& displayPath, int sampleRate);

// Writes into fd, which the caller owns and closes after finish().
std::unique_ptr<InterleavedWriter> createAudioOutput(int fd, const std::string& displayPath, const AudioFormat& format,
                                                     int sampleRate, int channels);

}  // namespace tavelmorine::audio_file
