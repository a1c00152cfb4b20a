#pragma once

#include <string>
#include <vector>

#include "audio_backend.h"
#include "stored_frames_reader.h"

namespace tavelmorine::audio_file {

// Headerless interleaved stereo, little-endian: left, right, left, right...
// in 32-bit or 64-bit floats, as the caller says; nothing in the file tells.
// Read at kRawSampleRate.
class RawReader final : public StoredFramesReader {
public:
    RawReader(const std::string& path, SampleEncoding encoding);  // throws AudioFileError
};

// Headerless interleaved floats into an open file descriptor, stored exactly
// (a double stream written as 32-bit floats is rounded once).
class RawWriter final : public InterleavedWriter {
public:
    RawWriter(int fd, const std::string& displayPath, SampleEncoding encoding, int channels);
    void writeFrames(const float* interleaved, std::size_t frames) override;
    void writeFrames(const double* interleaved, std::size_t frames) override;
    void finish() override {}

    // True for float32 and float64.
    static bool canWrite(SampleEncoding encoding) noexcept;

private:
    template <typename Sample>
    void writeAs(const Sample* interleaved, std::size_t frames);

    int fd_;
    std::string path_;
    SampleEncoding encoding_;
    int channels_;
    std::vector<unsigned char> bytes_;
};

}  // namespace tavelmorine::audio_file
