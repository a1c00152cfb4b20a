/*
 * Examines paths through the file system before a render opens or replaces anything, and throws
 * RenderError when what it finds rules the render out. Inputs are checked for being there, the
 * output is compared with the inputs by file identity rather than by spelling, and
 * checkOutputTarget works out which file will really be replaced. The answers describe the moment
 * of the call; nothing is held open or locked afterwards.
 */
#include "file_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <optional>

#include "render_error.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavelmorine::render {
namespace {

// What makes two names one file: device and inode, or on Windows the volume
// and the file index (its stat reports no inode).
struct FileIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
#if defined(_WIN32)
    // An access of 0 asks for the file's metadata only, and FILE_FLAG_BACKUP_SEMANTICS is what
    // lets CreateFileA open a directory too.
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL known = GetFileInformationByHandle(handle, &information);
    // Closed before the result is looked at, so the failure path does not leak the handle.
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
#endif
}

}  // namespace

// Turns away missing paths and directories only. A device gets through, which is why
// loadAutomation limits how much it reads.
void requireRegularFile(const std::string& path, const std::string& role) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) throw RenderError(path + ": no such " + role);
        throw RenderError(path + ": cannot open " + role + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) throw RenderError(path + ": is a directory, not an " + role);
}

void refuseOverwritingInputs(const std::string& outputPath, const std::vector<std::string>& inputPaths) {
    struct stat output {};
    if (::stat(outputPath.c_str(), &output) != 0) {
        if (errno == ENOENT) return;  // a new file (or a dangling link) replaces nothing
        throw RenderError(outputPath + ": cannot check the output path: " + std::strerror(errno));
    }
    if (S_ISDIR(output.st_mode)) throw RenderError(outputPath + ": is a directory; give an output file name");
    const std::optional<FileIdentity> outputIdentity = identityOf(outputPath);
    // Two empty optionals compare equal, so without this check an input that does not exist would
    // be reported as the same file as the output.
    if (!outputIdentity) throw RenderError(outputPath + ": cannot check the output path");
    for (const std::string& inputPath : inputPaths) {
        if (identityOf(inputPath) == outputIdentity) {
            throw RenderError(outputPath + ": is the same file as the input " + inputPath +
                              "; choose another output name (nothing was written)");
        }
    }
}

namespace {

const char* kindOf(unsigned mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
#if !defined(_WIN32)
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
#endif
    return "not a regular file";
}

// Outside Windows either sign is enough: mode 0444 counts as protected even for root, and mode
// 0644 owned by another user counts because access refuses the write.
bool writeProtected(const std::string& path, unsigned mode) {
#if defined(_WIN32)
    (void)path;
    return (mode & _S_IWRITE) == 0;
#else
    // Root may write anything; the permission bits still say what the owner meant.
    return (mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
#endif
}

}  // namespace

OutputTarget checkOutputTarget(const std::string& outputPath, bool force) {
    OutputTarget target{outputPath, std::nullopt};
#if !defined(_WIN32)
    struct stat link {};
    // lstat looks at the link itself, where stat would already have followed it.
    if (::lstat(outputPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(outputPath.c_str(), nullptr);
        if (!resolved) {
            throw RenderError(outputPath + ": is a symbolic link to nothing (" + std::strerror(errno) +
                              "); OUT may be a link only to an existing file");
        }
        target.path = resolved;
        // Given a null buffer, realpath allocates its result with malloc, so the caller has to
        // free it.
        std::free(resolved);
    }
#endif
    struct stat status {};
    if (::stat(target.path.c_str(), &status) != 0) {
        // A new name: existingMode stays empty, which tells the caller there are no permissions to
        // keep.
        if (errno == ENOENT) return target;
        throw RenderError(outputPath + ": cannot check the output path: " + std::strerror(errno));
    }
    // The link is resolved by now, so a link to a directory or device is refused as well. The
    // message names the path as the user gave it, not the resolved one.
    if (!S_ISREG(status.st_mode)) {
        throw RenderError(outputPath + ": is " + kindOf(status.st_mode) +
                          "; OUT must be a regular file or a new name (nothing was written)");
    }
    if (!force && writeProtected(target.path, status.st_mode)) {
        throw RenderError(outputPath + ": is write-protected; --force replaces it (nothing was written)");
    }
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100644 becomes 0644.
    target.existingMode = static_cast<unsigned>(status.st_mode) & 07777u;
    return target;
}

}  // namespace tavelmorine::render
