/*
 * Interleaves stereo blocks, gathers level statistics and passes the result to the backend writer.
 * The statistics are taken before the backend clips, so the peak can exceed 1.0. close() must
 * follow the last write for the header to be completed.
 */
#include "audio_writer.h"

#include <cmath>

namespace tavelmorine::audio_file {

AudioWriter::AudioWriter(int fd, const std::string& displayPath, const AudioFormat& format, int sampleRate)
    : output_(createAudioOutput(fd, displayPath, format, sampleRate, 2)),
      integer_(format.encoding == SampleEncoding::pcm16 || format.encoding == SampleEncoding::pcm24 ||
               format.encoding == SampleEncoding::pcm32) {}

template <typename Sample>
void AudioWriter::writePlanar(const Sample* left, const Sample* right, std::size_t frames,
                              std::vector<Sample>& scratch) {
    if (scratch.size() < 2 * frames) scratch.resize(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        scratch[2 * i] = left[i];
        scratch[2 * i + 1] = right[i];
    }
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        const double magnitude = std::fabs(static_cast<double>(scratch[i]));
        // Comparisons with NaN are false, so a NaN changes neither the peak nor the count beyond
        // full scale.
        if (magnitude > peak_) peak_ = magnitude;
        // Counts samples, not frames; exactly 1.0 is not counted.
        if (magnitude > 1.0) ++beyondFullScale_;
        // Float formats keep their NaNs, and these are not counted.
        if (integer_ && std::isnan(scratch[i])) {
            scratch[i] = 0;
            ++notANumber_;
        }
    }
    output_->writeFrames(scratch.data(), frames);
}

void AudioWriter::write(const float* left, const float* right, std::size_t frames) {
    writePlanar(left, right, frames, floatScratch_);
}

void AudioWriter::write(const double* left, const double* right, std::size_t frames) {
    writePlanar(left, right, frames, doubleScratch_);
}

void AudioWriter::close() { output_->finish(); }

}  // namespace tavelmorine::audio_file
