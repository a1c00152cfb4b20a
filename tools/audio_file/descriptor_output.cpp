/*
 * Writes bytes to a file descriptor and moves it back to the start, on Windows and POSIX alike,
 * turning failures into AudioFileError.
 */
#include "descriptor_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio_file_error.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavelmorine::audio_file {

void writeAllBytes(int fd, const unsigned char* data, std::size_t size, const std::string& displayPath) {
    while (size > 0) {
        // Capped at 1 GiB so that the count fits the unsigned parameter of _write and its int
        // result.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
#if defined(_WIN32)
        const int wrote = ::_write(fd, data, chunk);
#else
        const ssize_t wrote = ::write(fd, data, chunk);
#endif
        if (wrote <= 0) {
            // A signal that interrupts the call before it writes a byte is no failure; the same
            // chunk is tried again.
            if (wrote < 0 && errno == EINTR) continue;
            throw AudioFileError(displayPath + ": write failed: " + std::strerror(errno));
        }
        // A call may accept fewer bytes than asked, so only what was written is skipped.
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

void rewindDescriptor(int fd, const std::string& displayPath) {
#if defined(_WIN32)
    const bool rewound = ::_lseeki64(fd, 0, SEEK_SET) == 0;
#else
    // lseek returns the new offset, so success is 0 here; a pipe cannot seek and fails.
    const bool rewound = ::lseek(fd, 0, SEEK_SET) == 0;
#endif
    if (!rewound) {
        throw AudioFileError(displayPath + ": write failed: cannot rewind to the header: " + std::strerror(errno));
    }
}

}  // namespace tavelmorine::audio_file
