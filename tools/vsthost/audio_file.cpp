/*
 * Moves stereo signals between memory and files, choosing the route by file name: raw names go to
 * the raw reader and writer, others to libsndfile, which is not built in on Windows. One template
 * per direction does the work for both sample types, and the plain functions at the end
 * instantiate them. In memory the channels are separate, while libsndfile takes them interleaved,
 * so each direction converts through a temporary buffer.
 */
#include "audio_file.h"

#include "host_error.h"
#include "raw_audio_file.h"

#if !defined(_WIN32)
#include <sndfile.h>
#endif

namespace vsthost {

bool isRawAudioPath(const std::string& path) {
    // The length test comes first because size() - 4 is unsigned and would wrap for shorter names.
    // The match is case-sensitive, so "a.RAW" is not raw.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".raw") == 0;
}

#if defined(_WIN32)

// The info argument stays unnamed and untouched: a raw file has no header to take a rate from, so
// the caller's value stands.
template <typename Sample>
StereoSignal<Sample> readAudio(const std::string& path, AudioFileInfo&) {
    if (!isRawAudioPath(path)) throw HostError("This Windows host reads raw float files only (*.raw): " + path);
    return readRawStereo<Sample>(path);
}

template <typename Sample>
void writeAudioFile(const std::string& path, const StereoSignal<Sample>& signal, const AudioFileInfo&) {
    if (!isRawAudioPath(path)) throw HostError("This Windows host writes raw float files only (*.raw): " + path);
    writeRawStereo(path, signal);
}

#else

namespace {

// These overloads let the templates below call one name and have the sample type pick the
// libsndfile function. Counts are in frames, not single samples.
sf_count_t readFrames(SNDFILE* file, float* data, sf_count_t frames) { return sf_readf_float(file, data, frames); }
sf_count_t readFrames(SNDFILE* file, double* data, sf_count_t frames) { return sf_readf_double(file, data, frames); }
sf_count_t writeFrames(SNDFILE* file, const float* data, sf_count_t frames) {
    return sf_writef_float(file, data, frames);
}
sf_count_t writeFrames(SNDFILE* file, const double* data, sf_count_t frames) {
    return sf_writef_double(file, data, frames);
}

}  // namespace

template <typename Sample>
StereoSignal<Sample> readAudio(const std::string& path, AudioFileInfo& info) {
    if (isRawAudioPath(path)) return readRawStereo<Sample>(path);
    // libsndfile wants the format zeroed before opening for reading, then fills it in from the
    // file's header.
    SF_INFO format{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &format);
    if (file == nullptr) throw HostError("Could not open audio file " + path + ": " + sf_strerror(nullptr));
    if (format.channels != 1 && format.channels != 2) {
        sf_close(file);
        throw HostError(path + " has " + std::to_string(format.channels) + " channels; this host takes mono or stereo");
    }
    std::vector<Sample> interleaved(static_cast<std::size_t>(format.frames * format.channels));
    const sf_count_t got = readFrames(file, interleaved.data(), format.frames);
    // Closed before the count is checked, so the throw below does not leave the file open.
    sf_close(file);
    if (got != format.frames) throw HostError("Could not read all of " + path);
    info.sampleRate = format.samplerate;
    StereoSignal<Sample> signal;
    signal.resize(static_cast<std::size_t>(format.frames));
    const auto channels = static_cast<std::size_t>(format.channels);
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        signal.left[i] = interleaved[i * channels];
        // The last channel of the frame serves as right. In stereo, frame 3 reads items 6 and 7;
        // in mono, 3 * 1 + 1 - 1 = 3, the same item as left.
        signal.right[i] = interleaved[i * channels + channels - 1];
    }
    return signal;
}

template <typename Sample>
void writeAudioFile(const std::string& path, const StereoSignal<Sample>& signal, const AudioFileInfo& info) {
    if (isRawAudioPath(path)) {
        writeRawStereo(path, signal);
        return;
    }
    SF_INFO format{};
    format.samplerate = static_cast<int>(info.sampleRate);
    format.channels = 2;
    // The samples are stored as they come out, in the precision processed.
    format.format = SF_FORMAT_WAV | (sizeof(Sample) == 4 ? SF_FORMAT_FLOAT : SF_FORMAT_DOUBLE);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
    if (file == nullptr) throw HostError("Could not create audio file " + path + ": " + sf_strerror(nullptr));
    // Sized by the left channel, as frames() is, so right must be at least as long.
    std::vector<Sample> interleaved(2 * signal.frames());
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    const auto frames = static_cast<sf_count_t>(signal.frames());
    const sf_count_t written = writeFrames(file, interleaved.data(), frames);
    sf_close(file);
    if (written != frames) throw HostError("Could not write all of " + path);
}

#endif

StereoSignal<float> readAudioFloat(const std::string& path, AudioFileInfo& info) { return readAudio<float>(path, info); }
StereoSignal<double> readAudioDouble(const std::string& path, AudioFileInfo& info) {
    return readAudio<double>(path, info);
}
void writeAudio(const std::string& path, const StereoSignal<float>& signal, const AudioFileInfo& info) {
    writeAudioFile(path, signal, info);
}
void writeAudio(const std::string& path, const StereoSignal<double>& signal, const AudioFileInfo& info) {
    writeAudioFile(path, signal, info);
}

}  // namespace vsthost
