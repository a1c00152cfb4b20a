/*
 * Turns little-endian stored samples into interleaved float or double frames, in blocks as large
 * as the caller asks for. A subclass moves the open file to its first frame, calls setFormat and
 * then startFrames, and from then on both readFrames overloads run through readAs. That reads
 * whole frames into a reused byte buffer and decodes them by the stored sample type, while a count
 * of frames left marks the end. The file position is shared state, so nothing else may move it
 * between reads.
 */
#include "stored_frames_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "audio_file_error.h"
#include "little_endian.h"

namespace tavelmorine::audio_file {
namespace {

// Integers as libsndfile scales them: exact for up to 24 bits, one rounding
// to float for 32-bit samples.
template <typename Sample>
Sample scaled(std::int32_t value, int bits) {
    // The factor is 2^(1-bits). For 16 bits that is 1/32768, so -32768 becomes -1.0, 16384 becomes
    // 0.5 and 32767 stays just below 1.0.
    return static_cast<Sample>(static_cast<double>(value) * std::ldexp(1.0, 1 - bits));
}

std::int32_t signExtend24(const unsigned char* p) {
    const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16);
    // Moves the sample's sign bit from bit 23 to bit 31, then shifts back so that it fills the top
    // byte. Bytes FF FF FF give 0x00FFFFFF, then 0xFFFFFF00, then -1.
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

std::size_t bytesOf(StoredFramesReader::StoredSample stored) {
    using enum StoredFramesReader::StoredSample;
    switch (stored) {
        case unsignedPcm8:
            return 1;
        case pcm16:
            return 2;
        case pcm24:
            return 3;
        case pcm32:
        case float32:
            return 4;
        case float64:
            return 8;
    }
    return 0;
}

}  // namespace

std::int64_t filePosition(std::FILE* file) {
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

bool seekFile(std::FILE* file, std::int64_t offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

StoredFramesReader::StoredFramesReader(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw AudioFileError(path + ": cannot open audio file: " + std::strerror(errno));
}

// file_ is not null here: if the open fails the constructor throws, and this destructor does not
// run.
StoredFramesReader::~StoredFramesReader() { std::fclose(file_); }

void StoredFramesReader::setFormat(int channels, int sampleRate, const std::string& formatName) {
    info_.channels = channels;
    info_.sampleRate = sampleRate;
    info_.formatName = formatName;
}

// Takes the channel count from info_, so setFormat must come first; otherwise the frame size would
// not match the file.
void StoredFramesReader::startFrames(StoredSample stored, std::int64_t frames) {
    stored_ = stored;
    bytesPerFrame_ = static_cast<std::size_t>(info_.channels) * bytesOf(stored);
    framesLeft_ = frames;
    info_.frames = frames;
}

template <typename Sample>
std::size_t StoredFramesReader::readAs(Sample* interleaved, std::size_t frames) {
    // The smaller of the request and what is left: with 100 frames left, a request for 512 reads
    // 100. This keeps chunks that follow the samples from being decoded as sound.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(framesLeft_, static_cast<std::int64_t>(frames)));
    if (wanted == 0) return 0;
    bytes_.resize(wanted * bytesPerFrame_);
    const std::size_t got = std::fread(bytes_.data(), bytesPerFrame_, wanted, file_);
    // The wanted count never exceeds the frames announced, so a short read here is a failure and
    // not a normal end.
    if (got != wanted) throw AudioFileError(path_ + ": read failed: the file ends early or cannot be read");
    framesLeft_ -= static_cast<std::int64_t>(got);
    const std::size_t samples = got * static_cast<std::size_t>(info_.channels);
    const unsigned char* p = bytes_.data();
    for (std::size_t i = 0; i < samples; ++i) {
        switch (stored_) {
            case StoredSample::unsignedPcm8:
                // 8-bit samples are unsigned with silence at 128: 0 gives -1.0, 128 gives 0 and
                // 255 gives 127/128.
                interleaved[i] = scaled<Sample>(static_cast<int>(p[i]) - 128, 8);
                break;
            case StoredSample::pcm16:
                interleaved[i] = scaled<Sample>(static_cast<std::int16_t>(le16(p + 2 * i)), 16);
                break;
            case StoredSample::pcm24:
                interleaved[i] = scaled<Sample>(signExtend24(p + 3 * i), 24);
                break;
            case StoredSample::pcm32:
                interleaved[i] = scaled<Sample>(static_cast<std::int32_t>(le32(p + 4 * i)), 32);
                break;
            case StoredSample::float32:
                interleaved[i] = static_cast<Sample>(std::bit_cast<float>(le32(p + 4 * i)));
                break;
            case StoredSample::float64:
                interleaved[i] = static_cast<Sample>(std::bit_cast<double>(le64(p + 8 * i)));
                break;
        }
    }
    return got;
}

std::size_t StoredFramesReader::readFrames(float* interleaved, std::size_t frames) {
    return readAs(interleaved, frames);
}
std::size_t StoredFramesReader::readFrames(double* interleaved, std::size_t frames) {
    return readAs(interleaved, frames);
}

}  // namespace tavelmorine::audio_file
