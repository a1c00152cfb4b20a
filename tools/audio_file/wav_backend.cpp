// Audio files without libsndfile (the Windows hosts): our own WAV reader and
// writer, and a clear refusal of every other format.
#include "audio_file_error.h"
#include "codec_backend.h"
#include "wav_file.h"

namespace tavelmorine::audio_file {

// A file in another format is refused by WavReader's constructor, once its first bytes are not
// those of a WAV or RF64 file.
std::unique_ptr<InterleavedReader> openCodecInput(const std::string& path) { return std::make_unique<WavReader>(path); }

// Both the container and the encoding must fit. The sample rate plays no part in the decision
// here.
void requireCodecCanWrite(const AudioFormat& format, const std::string& displayPath, int /*sampleRate*/) {
    if ((format.container != Container::wav && format.container != Container::rf64) ||
        !WavWriter::canWrite(format.encoding)) {
        throw AudioFileError(displayPath +
                             ": this build writes WAV files only (16/24/32-bit integer, 32/64-bit float), "
                             "not " +
                             describe(format) +
                             "; give OUT a .wav name or --format wav, and convert afterwards (the Linux host writes "
                             "AIFF, FLAC and Ogg itself)");
    }
}

std::unique_ptr<InterleavedWriter> createCodecOutput(int fd, const std::string& displayPath, const AudioFormat& format,
                                                     int sampleRate, int channels) {
    // Only the rf64 flag carries the container on, so any other container would come out as a
    // plain WAV file; requireCodecCanWrite is what turns those away.
    return std::make_unique<WavWriter>(fd, displayPath, format.encoding, sampleRate, channels,
                                       format.container == Container::rf64);
}

}  // namespace tavelmorine::audio_file
