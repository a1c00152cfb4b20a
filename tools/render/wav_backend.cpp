// Audio files without libsndfile (the Windows hosts): our own WAV reader and
// writer, and a clear refusal of every other format.
#include "audio_backend.h"
#include "render_error.h"
#include "wav_file.h"

namespace tavelmorine::render {

std::unique_ptr<InterleavedReader> openAudioInput(const std::string& path) {
    return std::make_unique<WavReader>(path);
}

void requireWritableFormat(const OutputFormat& format, const std::string& displayPath, int /*sampleRate*/) {
    if (format.container != Container::wav || !WavWriter::canWrite(format.encoding)) {
        throw RenderError(displayPath + ": this build writes WAV files only (16/24/32-bit integer, 32/64-bit float), "
                                        "not " + format.description +
                          "; give OUT a .wav name or --format wav, and convert afterwards (the Linux host writes "
                          "AIFF, FLAC and Ogg itself)");
    }
}

std::unique_ptr<InterleavedWriter> createAudioOutput(int fd, const std::string& displayPath,
                                                     const OutputFormat& format, int sampleRate, int channels) {
    requireWritableFormat(format, displayPath, sampleRate);
    return std::make_unique<WavWriter>(fd, displayPath, format.encoding, sampleRate, channels);
}

}  // namespace tavelmorine::render
