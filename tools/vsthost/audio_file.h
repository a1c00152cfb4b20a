#pragma once

#include <string>

#include "stereo_signal.h"

namespace vsthost {

// Audio files as this host reads and writes them. Files named *.raw hold
// interleaved stereo samples, 32-bit floats for the float forms and 64-bit
// floats for the double forms, little-endian, no header; on Windows they are
// the only kind. On Linux every other name goes through libsndfile (WAV,
// FLAC, AIFF, ...); mono files feed both inputs. Throw HostError on failure.
struct AudioFileInfo {
    double sampleRate = 44100.0;
};

StereoSignal<float> readAudioFloat(const std::string& path, AudioFileInfo& info);
StereoSignal<double> readAudioDouble(const std::string& path, AudioFileInfo& info);
void writeAudio(const std::string& path, const StereoSignal<float>& signal, const AudioFileInfo& info);
void writeAudio(const std::string& path, const StereoSignal<double>& signal, const AudioFileInfo& info);

bool isRawAudioPath(const std::string& path);

}  // namespace vsthost
