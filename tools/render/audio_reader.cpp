/*
 * Decodes an audio file through libsndfile and hands it out as separate left and right blocks. The
 * constructor checks the file and fills in its properties, so an object that exists has one or two
 * channels and a positive sample rate. Both read overloads go through one template, which decodes
 * into a scratch buffer and then splits it.
 */
#include "audio_reader.h"

#include <sndfile.h>

#include "file_checks.h"
#include "render_error.h"

namespace tavelmorine::render {
namespace {

// Joins the container's name and the encoding's name with a comma. A part libsndfile cannot name
// is left out, and the comma with it if the first part is missing.
std::string formatName(int format) {
    std::string name;
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name) name = major.name;
    SF_FORMAT_INFO subtype{};
    subtype.format = format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &subtype, sizeof subtype) == 0 && subtype.name) {
        name += name.empty() ? "" : ", ";
        name += subtype.name;
    }
    return name;
}

// Overloads on the sample type, so readPlanar can call one name for float and double.
sf_count_t readFrames(SNDFILE* file, float* data, sf_count_t frames) { return sf_readf_float(file, data, frames); }
sf_count_t readFrames(SNDFILE* file, double* data, sf_count_t frames) { return sf_readf_double(file, data, frames); }

}  // namespace

AudioReader::AudioReader(const std::string& path) : path_(path) {
    requireRegularFile(path, "audio file");
    SF_INFO sfInfo{};
    file_ = sf_open(path.c_str(), SFM_READ, &sfInfo);
    if (!file_) {
        // With no open file, sf_strerror(nullptr) gives the reason the last open failed.
        throw RenderError(path + ": not an audio file this tool can read (" + sf_strerror(nullptr) +
                          "); WAV, AIFF, FLAC and Ogg files work");
    }
    info_.channels = sfInfo.channels;
    info_.sampleRate = sfInfo.samplerate;
    info_.frames = sfInfo.frames;
    info_.formatName = formatName(sfInfo.format);
    if (info_.channels < 1 || info_.channels > 2) {
        // The destructor does not run for an object whose constructor throws, so the file must be
        // closed here.
        sf_close(file_);
        file_ = nullptr;
        throw RenderError(path + ": has " + std::to_string(info_.channels) +
                          " channels; the effect is stereo, so give it a mono or stereo file "
                          "(e.g. pick two channels with: sox IN OUT remix 1 2)");
    }
    if (info_.sampleRate <= 0) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError(path + ": states no valid sample rate");
    }
}

AudioReader::~AudioReader() {
    if (file_) sf_close(file_);
}

template <typename Sample>
std::size_t AudioReader::readPlanar(Sample* left, Sample* right, std::size_t frames, std::vector<Sample>& scratch) {
    const std::size_t channels = static_cast<std::size_t>(info_.channels);
    // The buffer only grows, so later blocks of the same size or smaller do not allocate.
    if (scratch.size() < frames * channels) scratch.resize(frames * channels);
    // Some decoders hand out short reads before the end; fill the block so
    // that block boundaries (and automation) fall where the user expects.
    std::size_t count = 0;
    // For 512 frames, a decoder that returns 300 is asked again for the remaining 212, which are
    // stored behind the first 300.
    while (count < frames) {
        const sf_count_t got = readFrames(file_, scratch.data() + count * channels,
                                          static_cast<sf_count_t>(frames - count));
        // A read of 0 frames is the normal end unless libsndfile has recorded an error.
        if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
            throw RenderError(path_ + ": read failed: " + sf_strerror(file_));
        }
        if (got == 0) break;
        count += static_cast<std::size_t>(got);
    }
    if (channels == 1) {
        for (std::size_t i = 0; i < count; ++i) left[i] = right[i] = scratch[i];
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = scratch[2 * i];
            right[i] = scratch[2 * i + 1];
        }
    }
    // Samples in left and right from count onwards keep their old content.
    return count;
}

std::size_t AudioReader::read(float* left, float* right, std::size_t frames) {
    return readPlanar(left, right, frames, floatScratch_);
}

std::size_t AudioReader::read(double* left, double* right, std::size_t frames) {
    return readPlanar(left, right, frames, doubleScratch_);
}

}  // namespace tavelmorine::render
