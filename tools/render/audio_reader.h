#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace tavelmorine::render {

struct AudioFileInfo {
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;  // as the file's header states it
    std::string formatName;   // "WAV (Microsoft), Signed 24 bit PCM"
};

// Streams any file libsndfile reads as planar stereo. A mono file is read into
// both channels; a file of more than two channels is refused when opened.
// Integer samples arrive scaled to -1..1; float samples as they are stored.
class AudioReader {
public:
    explicit AudioReader(const std::string& path);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    const AudioFileInfo& info() const noexcept { return info_; }
    const std::string& path() const noexcept { return path_; }

    // Up to `frames` frames into left and right; returns the count read, 0 at
    // the end. Throws RenderError on a read error.
    std::size_t read(float* left, float* right, std::size_t frames);
    std::size_t read(double* left, double* right, std::size_t frames);

private:
    template <typename Sample>
    std::size_t readPlanar(Sample* left, Sample* right, std::size_t frames, std::vector<Sample>& scratch);

    std::string path_;
    SNDFILE* file_ = nullptr;
    AudioFileInfo info_;
    std::vector<float> floatScratch_;
    std::vector<double> doubleScratch_;
};

}  // namespace tavelmorine::render
