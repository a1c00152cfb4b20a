#pragma once

#include <cstddef>
#include <string>

namespace tavelmorine::audio_file {

// Writes all of data to fd, however many calls it takes; throws
// AudioFileError "displayPath: write failed: reason".
void writeAllBytes(int fd, const unsigned char* data, std::size_t size, const std::string& displayPath);

// Moves fd back to its start, for a header written again at the end.
void rewindDescriptor(int fd, const std::string& displayPath);

}  // namespace tavelmorine::audio_file
