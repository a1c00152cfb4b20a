#include "raw_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "audio_file_error.h"
#include "descriptor_output.h"

namespace tavelmorine::audio_file {
namespace {

static_assert(std::endian::native == std::endian::little, "raw files are little-endian, as is every target");

constexpr int kRawChannels = 2;

}  // namespace

RawReader::RawReader(const std::string& path, SampleEncoding encoding) : path_(path), encoding_(encoding) {
    if (encoding != SampleEncoding::float32 && encoding != SampleEncoding::float64) {
        throw AudioFileError(path + ": raw files hold 32 or 64-bit floats");
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw AudioFileError(path + ": cannot open audio file: " + std::strerror(errno));
    const std::size_t frameBytes = kRawChannels * bytesPerSample(encoding);
    std::int64_t size = -1;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
#if defined(_WIN32)
        size = _ftelli64(file_);
#else
        size = ftello(file_);
#endif
    }
    if (size < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        std::fclose(file_);
        throw AudioFileError(path + ": cannot read audio file: its size cannot be found");
    }
    if (size % static_cast<std::int64_t>(frameBytes) != 0) {
        std::fclose(file_);
        throw AudioFileError(path + " is not raw stereo " + std::to_string(8 * bytesPerSample(encoding)) +
                             "-bit float audio: its size is not a whole number of frames");
    }
    framesLeft_ = size / static_cast<std::int64_t>(frameBytes);
    info_.channels = kRawChannels;
    info_.sampleRate = kRawSampleRate;
    info_.frames = framesLeft_;
    info_.formatName = describe({Container::raw, encoding});
}

RawReader::~RawReader() {
    if (file_) std::fclose(file_);
}

template <typename Sample>
std::size_t RawReader::readAs(Sample* interleaved, std::size_t frames) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(framesLeft_, static_cast<std::int64_t>(frames)));
    if (wanted == 0) return 0;
    const std::size_t samples = wanted * kRawChannels;
    bytes_.resize(samples * bytesPerSample(encoding_));
    if (std::fread(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        throw AudioFileError(path_ + ": read failed: the file ends early or cannot be read");
    }
    framesLeft_ -= static_cast<std::int64_t>(wanted);
    for (std::size_t i = 0; i < samples; ++i) {
        if (encoding_ == SampleEncoding::float64) {
            double value;
            std::memcpy(&value, bytes_.data() + 8 * i, sizeof value);
            interleaved[i] = static_cast<Sample>(value);
        } else {
            float value;
            std::memcpy(&value, bytes_.data() + 4 * i, sizeof value);
            interleaved[i] = static_cast<Sample>(value);
        }
    }
    return wanted;
}

std::size_t RawReader::readFrames(float* interleaved, std::size_t frames) { return readAs(interleaved, frames); }
std::size_t RawReader::readFrames(double* interleaved, std::size_t frames) { return readAs(interleaved, frames); }

bool RawWriter::canWrite(SampleEncoding encoding) noexcept {
    return encoding == SampleEncoding::float32 || encoding == SampleEncoding::float64;
}

RawWriter::RawWriter(int fd, const std::string& displayPath, SampleEncoding encoding, int channels)
    : fd_(fd), path_(displayPath), encoding_(encoding), channels_(channels) {
    if (!canWrite(encoding)) throw AudioFileError(displayPath + ": raw files hold 32 or 64-bit floats");
}

template <typename Sample>
void RawWriter::writeAs(const Sample* interleaved, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(channels_);
    const std::size_t width = bytesPerSample(encoding_);
    bytes_.resize(samples * width);
    for (std::size_t i = 0; i < samples; ++i) {
        if (encoding_ == SampleEncoding::float64) {
            const auto value = static_cast<double>(interleaved[i]);
            std::memcpy(bytes_.data() + width * i, &value, sizeof value);
        } else {
            const auto value = static_cast<float>(interleaved[i]);
            std::memcpy(bytes_.data() + width * i, &value, sizeof value);
        }
    }
    writeAllBytes(fd_, bytes_.data(), bytes_.size(), path_);
}

void RawWriter::writeFrames(const float* interleaved, std::size_t frames) { writeAs(interleaved, frames); }
void RawWriter::writeFrames(const double* interleaved, std::size_t frames) { writeAs(interleaved, frames); }

}  // namespace tavelmorine::audio_file
