#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_backend.h"

namespace tavelmorine::audio_file {

// Our own RIFF/WAVE reader, for builds without libsndfile: PCM 8/16/24/32-bit
// and IEEE float 32/64-bit, plain or extensible format chunk, any channel
// count and rate. Samples come out as libsndfile gives them: integers divided
// by 2^(bits-1), floats as stored (rounded once when a double file is read as
// float).
class WavReader final : public InterleavedReader {
public:
    explicit WavReader(const std::string& path);  // throws AudioFileError
    ~WavReader() override;
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    const AudioFileInfo& info() const noexcept override { return info_; }
    std::size_t readFrames(float* interleaved, std::size_t frames) override;
    std::size_t readFrames(double* interleaved, std::size_t frames) override;

private:
    enum class Encoding { unsignedPcm8, pcm16, pcm24, pcm32, float32, float64 };
    template <typename Sample>
    std::size_t readAs(Sample* interleaved, std::size_t frames);
    [[noreturn]] void refuse(const std::string& reason) const;

    std::string path_;
    std::FILE* file_ = nullptr;
    AudioFileInfo info_;
    Encoding encoding_ = Encoding::pcm16;
    std::size_t bytesPerFrame_ = 0;
    std::int64_t framesLeft_ = 0;
    std::vector<unsigned char> bytes_;
};

// Our own WAV writer into an open file descriptor: PCM 16/24/32-bit (scaled by
// 2^(bits-1), rounded to nearest, clipped) and float 32/64-bit, stored exactly.
// With rf64 the file is RF64 (64-bit sizes in a ds64 chunk), for more data
// than a plain WAV file holds; a plain one refuses to grow past that.
class WavWriter final : public InterleavedWriter {
public:
    WavWriter(int fd, const std::string& displayPath, SampleEncoding encoding, int sampleRate, int channels,
              bool rf64 = false);
    void writeFrames(const float* interleaved, std::size_t frames) override;
    void writeFrames(const double* interleaved, std::size_t frames) override;
    void finish() override;

    // True for the encodings this writer knows.
    static bool canWrite(SampleEncoding encoding) noexcept;

private:
    template <typename Sample>
    void writeAs(const Sample* interleaved, std::size_t frames);
    std::vector<unsigned char> header() const;

    int fd_;
    std::string path_;
    SampleEncoding encoding_;
    int sampleRate_;
    int channels_;
    std::size_t bytesPerSample_;
    bool rf64_;
    std::uint64_t dataBytes_ = 0;
    std::vector<unsigned char> bytes_;
};

}  // namespace tavelmorine::audio_file
