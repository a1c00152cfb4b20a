#include "staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render_error.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavelmorine::render {
namespace {

#if defined(_WIN32)
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparators);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.partial-": a name too long to carry the prefix and suffix (file
// names hold 255 bytes) is shortened in the temporary name only.
std::string temporaryPrefix(const std::string& outputPath) {
    constexpr std::size_t kRoomForName = 255 - 32;
    std::string base = baseNameOf(outputPath);
    if (base.size() > kRoomForName) base.resize(kRoomForName);
    return directoryOf(outputPath) + "/." + base + ".partial-";
}

std::string randomSuffix() {
    std::random_device device;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%08x%04x", device(), device() & 0xFFFFu);
    return suffix;
}

#if defined(_WIN32)
// Marks the file to go when its last handle closes (true), or to stay.
bool setDeleteOnClose(int fd, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A new file of a name nobody else holds; the name is returned in `path`.
// It is marked for deletion until commit, so the system removes it however
// the process ends (a crash, a kill from the task manager).
int createUniqueFile(std::string& path, const std::string& prefix) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        path = prefix + randomSuffix();
        HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            CloseHandle(handle);
            return -1;
        }
        setDeleteOnClose(fd, true);  // where the filesystem refuses, the destructor still removes it
        return fd;
    }
    errno = EEXIST;
    return -1;
}
int syncFile(int fd) { return ::_commit(fd); }
int closeFile(int fd) { return ::_close(fd); }
void removeFile(const std::string& path) { ::_unlink(path.c_str()); }
// Empty when it worked, else the reason.
std::string replaceFile(const std::string& from, const std::string& to) {
    // std::rename refuses an existing target on Windows.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return "Windows error " + std::to_string(GetLastError());
}
#else
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
int createUniqueFile(std::string& path, const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    path = name.data();
    // mkstemp makes the file private; the result gets the permissions of any new file.
    if (fd >= 0) ::fchmod(fd, 0666 & ~currentUmask());
    return fd;
}
int syncFile(int fd) { return ::fsync(fd); }
int closeFile(int fd) { return ::close(fd); }

#if defined(O_TMPFILE)
// A file with no name in `directory`: nothing to remove, however the
// process ends. -1 where the filesystem cannot make one.
int createUnnamedFile(const std::string& directory) {
    return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}
// Gives an unnamed file the name `path`; fails with EEXIST if it is taken.
bool linkUnnamedFile(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}
#endif
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
std::string replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return std::strerror(errno);
}
#endif

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath, std::optional<unsigned> mode) : outputPath_(outputPath) {
    const std::string directory = directoryOf(outputPath);
    // Same directory as the output, so the final move never crosses filesystems.
#if defined(O_TMPFILE)
    fd_ = createUnnamedFile(directory);
    if (fd_ >= 0) ::fchmod(fd_, 0666 & ~currentUmask());
#endif
    if (fd_ < 0) {
        fd_ = createUniqueFile(temporaryPath_, temporaryPrefix(outputPath));
        if (fd_ < 0) {
            throw RenderError(outputPath + ": cannot create a file in " + directory + ": " + std::strerror(errno));
        }
        cleanup_.emplace(temporaryPath_);
    }
#if !defined(_WIN32)
    if (mode) ::fchmod(fd_, static_cast<mode_t>(*mode));
#else
    readOnly_ = mode && (*mode & _S_IWRITE) == 0;
#endif
}

StagedOutput::~StagedOutput() {
    if (fd_ >= 0) closeFile(fd_);
    if (!committed_ && !temporaryPath_.empty()) removeFile(temporaryPath_);
}

void StagedOutput::commit() {
    if (syncFile(fd_) != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
#if defined(O_TMPFILE)
    if (temporaryPath_.empty()) {
        // A new OUT takes the file's name at once; an existing one is
        // replaced by a rename from a name held only for that moment.
        if (!linkUnnamedFile(fd_, outputPath_)) {
            if (errno != EEXIST) {
                throw RenderError(outputPath_ + ": cannot move the finished file into place: " +
                                  std::strerror(errno));
            }
            for (int attempt = 0; attempt < 100 && temporaryPath_.empty(); ++attempt) {
                const std::string name = temporaryPrefix(outputPath_) + randomSuffix();
                if (linkUnnamedFile(fd_, name)) {
                    temporaryPath_ = name;
                    cleanup_.emplace(temporaryPath_);
                } else if (errno != EEXIST) {
                    break;
                }
            }
            if (temporaryPath_.empty()) {
                throw RenderError(outputPath_ + ": cannot move the finished file into place: " +
                                  std::strerror(errno));
            }
        } else {
            committed_ = true;
            const int closed = closeFile(fd_);
            fd_ = -1;
            if (closed != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
            return;
        }
    }
#endif
#if defined(_WIN32)
    if (!setDeleteOnClose(fd_, false)) {
        throw RenderError(outputPath_ + ": cannot keep the finished file: Windows error " +
                          std::to_string(GetLastError()));
    }
#endif
    const int closed = closeFile(fd_);
    fd_ = -1;
    if (closed != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
#if defined(_WIN32)
    // A read-only file cannot be replaced; its flag goes back on after the move.
    if (readOnly_) SetFileAttributesA(outputPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    const std::string failure = replaceFile(temporaryPath_, outputPath_);
#if defined(_WIN32)
    if (readOnly_) ::_chmod(outputPath_.c_str(), _S_IREAD);
#endif
    if (!failure.empty()) throw RenderError(outputPath_ + ": cannot move the finished file into place: " + failure);
    committed_ = true;
    if (cleanup_) cleanup_->release();
}

}  // namespace tavelmorine::render
