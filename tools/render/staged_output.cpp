#include "staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

#if defined(_WIN32)
// A new file of a name nobody else holds; the name is returned in `path`.
int createUniqueFile(std::string& path, const std::string& prefix) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08lx%04x", static_cast<unsigned long>(GetTickCount() ^ GetCurrentProcessId()),
                      attempt);
        path = prefix + suffix;
        const int fd = ::_open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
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
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
std::string replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return std::strerror(errno);
}
#endif

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath, std::optional<unsigned> mode) : outputPath_(outputPath) {
    const std::string directory = directoryOf(outputPath);
    // Same directory as the output, so the final rename never crosses filesystems.
    fd_ = createUniqueFile(temporaryPath_, directory + "/." + baseNameOf(outputPath) + ".partial-");
    if (fd_ < 0) {
        throw RenderError(outputPath + ": cannot create a file in " + directory + ": " + std::strerror(errno));
    }
#if !defined(_WIN32)
    if (mode) ::fchmod(fd_, static_cast<mode_t>(*mode));
#else
    readOnly_ = mode && (*mode & _S_IWRITE) == 0;
#endif
}

StagedOutput::~StagedOutput() {
    if (fd_ >= 0) closeFile(fd_);
    if (!committed_) removeFile(temporaryPath_);
}

void StagedOutput::commit() {
    if (syncFile(fd_) != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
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
}

}  // namespace tavelmorine::render
