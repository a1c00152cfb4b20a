#pragma once

#include <stdexcept>
#include <string>

namespace tavelmorine::audio_file {

// A file that cannot be read, written or rendered as asked. The message
// names the file and the reason, e.g. "in.wav: not an audio file this tool
// can read (...)"; the caller adds the command's name in front.
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tavelmorine::audio_file
