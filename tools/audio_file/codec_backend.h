#pragma once

// The platform's encoded formats behind audio_backend.h: each build links
// one implementation, libsndfile's (sndfile_backend.cpp) or our WAV code's
// (wav_backend.cpp).

#include <memory>
#include <string>

#include "audio_backend.h"

namespace tavelmorine::audio_file {

std::unique_ptr<InterleavedReader> openCodecInput(const std::string& path);
void requireCodecCanWrite(const AudioFormat& format, const std::string& displayPath, int sampleRate);
std::unique_ptr<InterleavedWriter> createCodecOutput(int fd, const std::string& displayPath, const AudioFormat& format,
                                                     int sampleRate, int channels);

}  // namespace tavelmorine::audio_file
