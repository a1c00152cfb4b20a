#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_backend.h"

namespace tavelmorine::audio_file {

// Headerless interleaved stereo, little-endian: left, right, left, right...
// in 32-bit or 64-bit floats, as the caller says; nothing in the file tells.
// Read at kRawSampleRate.
class RawReader final : public InterleavedReader {
public:
    RawReader(const std::string& path, SampleEncoding encoding);  // throws AudioFileError
    ~RawReader() override;
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;

    const AudioFileInfo& info() const noexcept override { return info_; }
    std::size_t readFrames(float* interleaved, std::size_t frames) override;
    std::size_t readFrames(double* interleaved, std::size_t frames) override;

private:
    template <typename Sample>
    std::size_t readAs(Sample* interleaved, std::size_t frames);

    std::string path_;
    std::FILE* file_ = nullptr;
    SampleEncoding encoding_;
    AudioFileInfo info_;
    std::int64_t framesLeft_ = 0;
    std::vector<unsigned char> bytes_;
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
