/*
 * Turns the interleaved frames of a backend reader into separate left and right channels. The
 * constructor opens the input and rejects unusable channel counts and rates, which lets the read
 * path assume one or two channels. Both public overloads share one template and differ only in
 * sample type and scratch buffer.
 */
#include "audio_reader.h"

#include "audio_file_error.h"

namespace tavelmorine::audio_file {

AudioReader::AudioReader(const std::string& path, const ReadOptions& options)
    : path_(path), input_(openAudioInput(path, options)) {
    const AudioFileInfo& fileInfo = input_->info();
    if (fileInfo.channels < 1 || fileInfo.channels > 2) {
        throw AudioFileError(path + ": has " + std::to_string(fileInfo.channels) +
                             " channels; the effect is stereo, so give it a mono or stereo file "
                             "(e.g. pick two channels with: sox IN OUT remix 1 2)");
    }
    if (fileInfo.sampleRate <= 0) throw AudioFileError(path + ": states no valid sample rate");
}

template <typename Sample>
std::size_t AudioReader::readPlanar(Sample* left, Sample* right, std::size_t frames, std::vector<Sample>& scratch) {
    const std::size_t channels = static_cast<std::size_t>(info().channels);
    // The scratch buffer only grows, so repeated reads of the same block size allocate once.
    if (scratch.size() < frames * channels) scratch.resize(frames * channels);
    // Some decoders hand out short reads before the end; fill the block so
    // that block boundaries (and automation) fall where the user expects.
    std::size_t count = 0;
    while (count < frames) {
        // Each read continues where the last one stopped: if a stereo request for 512 frames first
        // yields 300, the next asks for 212 and stores them from sample 600.
        const std::size_t got = input_->readFrames(scratch.data() + count * channels, frames - count);
        if (got == 0) break;
        count += got;
    }
    if (channels == 1) {
        for (std::size_t i = 0; i < count; ++i) left[i] = right[i] = scratch[i];
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = scratch[2 * i];
            right[i] = scratch[2 * i + 1];
        }
    }
    // Less than frames only when the input ended; the rest of left and right is then left
    // untouched.
    return count;
}

std::size_t AudioReader::read(float* left, float* right, std::size_t frames) {
    return readPlanar(left, right, frames, floatScratch_);
}

std::size_t AudioReader::read(double* left, double* right, std::size_t frames) {
    return readPlanar(left, right, frames, doubleScratch_);
}

}  // namespace tavelmorine::audio_file
