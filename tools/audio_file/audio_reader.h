#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio_backend.h"
#include "audio_file_info.h"

namespace tavelmorine::audio_file {

// Streams an audio file as planar stereo. A mono file is read into both
// channels; a file of more than two channels is refused when opened.
// Integer samples arrive scaled to -1..1; float samples as they are stored.
class AudioReader {
public:
    explicit AudioReader(const std::string& path, const ReadOptions& options = {});

    const AudioFileInfo& info() const noexcept { return input_->info(); }
    const std::string& path() const noexcept { return path_; }

    // Up to `frames` frames into left and right; returns the count read, 0 at
    // the end. Throws AudioFileError on a read error.
    std::size_t read(float* left, float* right, std::size_t frames);
    std::size_t read(double* left, double* right, std::size_t frames);

private:
    template <typename Sample>
    std::size_t readPlanar(Sample* left, Sample* right, std::size_t frames, std::vector<Sample>& scratch);

    std::string path_;
    std::unique_ptr<InterleavedReader> input_;
    std::vector<float> floatScratch_;
    std::vector<double> doubleScratch_;
};

}  // namespace tavelmorine::audio_file
