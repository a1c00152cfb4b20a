#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_backend.h"
#include "audio_format.h"

namespace tavelmorine::audio_file {

// Writes planar stereo into an open file descriptor (the caller owns it and
// closes it after close()). Integer formats clip beyond full scale instead of
// wrapping around, and take NaN as 0 (counted in notANumber()), the same
// with every backend.
class AudioWriter {
public:
    AudioWriter(int fd, const std::string& displayPath, const AudioFormat& format, int sampleRate);

    void write(const float* left, const float* right, std::size_t frames);
    void write(const double* left, const double* right, std::size_t frames);

    // Finishes the header; throws AudioFileError if anything failed to land.
    void close();

    double peak() const noexcept { return peak_; }
    std::int64_t samplesBeyondFullScale() const noexcept { return beyondFullScale_; }
    std::int64_t notANumber() const noexcept { return notANumber_; }

private:
    template <typename Sample>
    void writePlanar(const Sample* left, const Sample* right, std::size_t frames, std::vector<Sample>& scratch);

    std::unique_ptr<InterleavedWriter> output_;
    double peak_ = 0.0;
    std::int64_t beyondFullScale_ = 0;
    std::int64_t notANumber_ = 0;
    bool integer_ = false;
    std::vector<float> floatScratch_;
    std::vector<double> doubleScratch_;
};

}  // namespace tavelmorine::audio_file
