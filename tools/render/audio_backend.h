#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "audio_file_info.h"
#include "output_format.h"

namespace tavelmorine::render {

// Interleaved frames from an audio file, however it is decoded. Integer
// samples arrive scaled to -1..1 (divided by 2^(bits-1)); float samples as
// stored. Reads return the frames read, 0 at the end; errors throw RenderError.
class InterleavedReader {
public:
    virtual ~InterleavedReader() = default;
    virtual const AudioFileInfo& info() const noexcept = 0;
    virtual std::size_t readFrames(float* interleaved, std::size_t frames) = 0;
    virtual std::size_t readFrames(double* interleaved, std::size_t frames) = 0;
};

// Interleaved stereo frames into an audio file. Integer encodings clip what
// lies beyond full scale. finish() completes the header; errors throw.
class InterleavedWriter {
public:
    virtual ~InterleavedWriter() = default;
    virtual void writeFrames(const float* interleaved, std::size_t frames) = 0;
    virtual void writeFrames(const double* interleaved, std::size_t frames) = 0;
    virtual void finish() = 0;
};

// The platform's decoder and encoder: libsndfile where it exists, our own
// WAV code on Windows. openAudioInput refuses files it cannot decode with
// "path: not an audio file this tool can read (...)".
std::unique_ptr<InterleavedReader> openAudioInput(const std::string& path);

// Throws RenderError naming the output when this build cannot write the
// format (at that rate).
void requireWritableFormat(const OutputFormat& format, const std::string& displayPath, int sampleRate);

// Writes into fd, which the caller owns and closes after finish().
std::unique_ptr<InterleavedWriter> createAudioOutput(int fd, const std::string& displayPath,
                                                     const OutputFormat& format, int sampleRate, int channels);

}  // namespace tavelmorine::render
