/*
 * Reads and writes headerless stereo float files. With no header to consult, the reader works out
 * the frame count from the file size and takes channels and rate from constants, then leaves the
 * reading of frames to its base class. The writer converts samples to the file's encoding and
 * sends their bytes straight to the descriptor, with no header to complete.
 */
#include "raw_file.h"

#include <bit>
#include <cstring>

#include "audio_file_error.h"
#include "descriptor_output.h"

namespace tavelmorine::audio_file {
namespace {

// Samples are copied to the file in memory order, which is only right on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "raw files are little-endian, as is every target");

constexpr int kRawChannels = 2;

// Asked for anything but floats, the reader refuses before it opens the file.
const std::string& floatRawPath(const std::string& path, SampleEncoding encoding) {
    // Runs while the base class argument is evaluated, hence ahead of the base constructor.
    if (encoding != SampleEncoding::float32 && encoding != SampleEncoding::float64) {
        throw AudioFileError(path + ": raw files hold 32 or 64-bit floats");
    }
    return path;
}

}  // namespace

RawReader::RawReader(const std::string& path, SampleEncoding encoding)
    : StoredFramesReader(floatRawPath(path, encoding)) {
    const std::size_t frameBytes = kRawChannels * bytesPerSample(encoding);
    // Stays -1 if the seek to the end fails, so the next test reports both a failed seek and a
    // failed position query.
    std::int64_t size = -1;
    if (std::fseek(file(), 0, SEEK_END) == 0) size = filePosition(file());
    // Goes back to the first byte, since measuring the size left the position at the end.
    if (size < 0 || std::fseek(file(), 0, SEEK_SET) != 0) {
        throw AudioFileError(path + ": cannot read audio file: its size cannot be found");
    }
    // A frame is 8 bytes for float32 and 16 for float64. A file of 1000 bytes holds 125 float32
    // frames but is refused as float64, because 1000 / 16 leaves 8 over.
    if (size % static_cast<std::int64_t>(frameBytes) != 0) {
        throw AudioFileError(path + " is not raw stereo " + std::to_string(8 * bytesPerSample(encoding)) +
                             "-bit float audio: its size is not a whole number of frames");
    }
    setFormat(kRawChannels, kRawSampleRate, describe({Container::raw, encoding}));
    startFrames(encoding == SampleEncoding::float64 ? StoredSample::float64 : StoredSample::float32,
                size / static_cast<std::int64_t>(frameBytes));
}

bool RawWriter::canWrite(SampleEncoding encoding) noexcept {
    return encoding == SampleEncoding::float32 || encoding == SampleEncoding::float64;
}

RawWriter::RawWriter(int fd, const std::string& displayPath, SampleEncoding encoding, int channels)
    : fd_(fd), path_(displayPath), encoding_(encoding), channels_(channels) {
    // Repeats the check for callers that construct the writer directly, and keeps writeAs to two
    // encodings.
    if (!canWrite(encoding)) throw AudioFileError(displayPath + ": raw files hold 32 or 64-bit floats");
}

template <typename Sample>
void RawWriter::writeAs(const Sample* interleaved, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(channels_);
    const std::size_t width = bytesPerSample(encoding_);
    // Sized exactly to this block, since the whole vector is written out below.
    bytes_.resize(samples * width);
    for (std::size_t i = 0; i < samples; ++i) {
        // The file's encoding decides the width, not the type of the input: doubles written to a
        // float32 file are narrowed, floats written to a float64 file are widened.
        if (encoding_ == SampleEncoding::float64) {
            const auto value = static_cast<double>(interleaved[i]);
            // memcpy places the value in the byte buffer without a cast to a differently typed
            // pointer.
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
