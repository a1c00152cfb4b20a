#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_backend.h"

namespace tavelmorine::audio_file {

// Interleaved frames stored one after another in a file, little-endian, read
// through stdio from where the file stands when the subclass's constructor
// has found them: what our WAV reader and the raw reader share. The file
// closes when the reader goes, a reader whose constructor threw included.
class StoredFramesReader : public InterleavedReader {
public:
    // How the file holds each sample.
    enum class StoredSample { unsignedPcm8, pcm16, pcm24, pcm32, float32, float64 };

    ~StoredFramesReader() override;
    StoredFramesReader(const StoredFramesReader&) = delete;
    StoredFramesReader& operator=(const StoredFramesReader&) = delete;

    const AudioFileInfo& info() const noexcept final { return info_; }
    std::size_t readFrames(float* interleaved, std::size_t frames) final;
    std::size_t readFrames(double* interleaved, std::size_t frames) final;

protected:
    // Opens the file; throws AudioFileError "path: cannot open audio file: ...".
    explicit StoredFramesReader(const std::string& path);

    std::FILE* file() const noexcept { return file_; }
    const std::string& path() const noexcept { return path_; }
    void setFormat(int channels, int sampleRate, const std::string& formatName);
    // The frames start here, `frames` of them, of the channels described.
    void startFrames(StoredSample stored, std::int64_t frames);

private:
    template <typename Sample>
    std::size_t readAs(Sample* interleaved, std::size_t frames);

    std::string path_;
    std::FILE* file_ = nullptr;
    AudioFileInfo info_;
    StoredSample stored_ = StoredSample::pcm16;
    std::size_t bytesPerFrame_ = 0;
    std::int64_t framesLeft_ = 0;
    std::vector<unsigned char> bytes_;
};

// 64-bit file positions: long is 32 bits on Windows.
std::int64_t filePosition(std::FILE* file);
bool seekFile(std::FILE* file, std::int64_t offset, int whence);

}  // namespace tavelmorine::audio_file
