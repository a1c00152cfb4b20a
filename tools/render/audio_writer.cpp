/*
 * Encodes stereo blocks through libsndfile into a descriptor opened by the caller, keeping the
 * peak and the number of samples beyond full scale as it goes. The write overloads share one
 * template that interleaves, measures and writes each block. close() comes last and is where late
 * write errors surface.
 */
#include "audio_writer.h"

#include <sndfile.h>

#include <cmath>

#include "render_error.h"

namespace tavelmorine::render {
namespace {

sf_count_t writeFrames(SNDFILE* file, const float* data, sf_count_t frames) {
    return sf_writef_float(file, data, frames);
}
sf_count_t writeFrames(SNDFILE* file, const double* data, sf_count_t frames) {
    return sf_writef_double(file, data, frames);
}

}  // namespace

AudioWriter::AudioWriter(int fd, const std::string& displayPath, const OutputFormat& format, int sampleRate)
    : path_(displayPath) {
    SF_INFO sfInfo{};
    sfInfo.channels = 2;
    sfInfo.samplerate = sampleRate;
    sfInfo.format = format.sndfileFormat;
    // Checked before opening, so that an impossible combination gets a message naming the rate.
    if (!sf_format_check(&sfInfo)) {
        throw RenderError(displayPath + ": cannot write " + format.description + " at " + std::to_string(sampleRate) +
                          " Hz; choose another --format or --bits");
    }
    // SF_FALSE keeps sf_close from closing the descriptor, which stays the caller's.
    file_ = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_FALSE);
    if (!file_) {
        throw RenderError(displayPath + ": cannot write " + format.description + ": " + sf_strerror(nullptr));
    }
    // libsndfile wraps out-of-range floats around in integer formats unless told to clip.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk carries a timestamp; without it, equal renders are equal files.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

// Closes the file when close() was never reached, for example after an exception; errors are not
// reported here.
AudioWriter::~AudioWriter() {
    if (file_) sf_close(file_);
}

template <typename Sample>
void AudioWriter::writePlanar(const Sample* left, const Sample* right, std::size_t frames,
                              std::vector<Sample>& scratch) {
    if (scratch.size() < 2 * frames) scratch.resize(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        scratch[2 * i] = left[i];
        scratch[2 * i + 1] = right[i];
    }
    // Measured before libsndfile clips, so the peak may exceed 1. Samples are counted, not frames:
    // a frame of 1.2 and -1.5 adds two, and exactly 1.0 adds none.
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        const double magnitude = std::fabs(static_cast<double>(scratch[i]));
        if (magnitude > peak_) peak_ = magnitude;
        if (magnitude > 1.0) ++beyondFullScale_;
    }
    const sf_count_t wrote = writeFrames(file_, scratch.data(), static_cast<sf_count_t>(frames));
    if (wrote != static_cast<sf_count_t>(frames)) throw RenderError(path_ + ": write failed: " + sf_strerror(file_));
}

void AudioWriter::write(const float* left, const float* right, std::size_t frames) {
    writePlanar(left, right, frames, floatScratch_);
}

void AudioWriter::write(const double* left, const double* right, std::size_t frames) {
    writePlanar(left, right, frames, doubleScratch_);
}

// The order matters: the error and its text are fetched while the handle still exists, because
// sf_close frees it.
void AudioWriter::close() {
    sf_write_sync(file_);
    const int error = sf_error(file_);
    const std::string reason = error ? sf_strerror(file_) : "";
    const int closed = sf_close(file_);
    // Cleared before either throw, so the destructor does not close the file a second time.
    file_ = nullptr;
    if (error) throw RenderError(path_ + ": write failed: " + reason);
    if (closed != 0) throw RenderError(path_ + ": write failed: " + sf_error_number(closed));
}

}  // namespace tavelmorine::render
