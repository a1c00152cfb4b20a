/*
 * Routes audio files to either the headerless raw code or the platform codec. Input is chosen by
 * file name and options, output by the container in the format.
 */
#include "audio_backend.h"

#include "audio_file_error.h"
#include "codec_backend.h"
#include "raw_file.h"

namespace tavelmorine::audio_file {

std::unique_ptr<InterleavedReader> openAudioInput(const std::string& path, const ReadOptions& options) {
    // Both conditions are needed: without rawEncoding, even a file named *.raw goes to the codec.
    if (options.rawEncoding && hasRawName(path)) return std::make_unique<RawReader>(path, *options.rawEncoding);
    return openCodecInput(path);
}

void requireWritableFormat(const AudioFormat& format, const std::string& displayPath, int sampleRate) {
    // The raw branch ignores the sample rate, since a raw file has nowhere to store one.
    if (format.container != Container::raw) {
        requireCodecCanWrite(format, displayPath, sampleRate);
    } else if (!RawWriter::canWrite(format.encoding)) {
        throw AudioFileError(displayPath + ": raw files hold 32 or 64-bit floats, not " + describe(format));
    }
}

std::unique_ptr<InterleavedWriter> createAudioOutput(int fd, const std::string& displayPath, const AudioFormat& format,
                                                     int sampleRate, int channels) {
    // Checked before a writer exists, so an unsupported format throws with nothing written to fd.
    requireWritableFormat(format, displayPath, sampleRate);
    if (format.container == Container::raw)
        return std::make_unique<RawWriter>(fd, displayPath, format.encoding, channels);
    return createCodecOutput(fd, displayPath, format, sampleRate, channels);
}

}  // namespace tavelmorine::audio_file
