#pragma once

#include <cstdint>
#include <string>

namespace tavelmorine::audio_file {

struct AudioFileInfo {
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;  // as the file's header states it
    std::string formatName;   // "WAV (Microsoft), Signed 24 bit PCM"
};

}  // namespace tavelmorine::audio_file
