#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_backend.h"
#include "stored_frames_reader.h"

namespace tavelmorine::audio_file {

// Our own RIFF/WAVE reader, for builds without libsndfile: PCM 8/16/24/32-bit
// and IEEE float 32/64-bit, plain or extensible format chunk, any channel
// count and rate. Samples come out as libsndfile gives them: integers divided
// by 2^(bits-1), floats as stored (rounded once when a double file is read as
// float).
class WavReader final : public StoredFramesReader {
public:
    explicit WavReader(const std::string& path);  // throws AudioFileError

private:
    [[noreturn]] void refuse(const std::string& reason) const;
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
