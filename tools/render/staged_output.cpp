#include "staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render_error.h"

namespace tavelmorine::render {
namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath) : outputPath_(outputPath) {
    const std::string directory = directoryOf(outputPath);
    // Same directory as the output, so the final rename never crosses filesystems.
    std::string pattern = directory + "/." + baseNameOf(outputPath) + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        throw RenderError(outputPath + ": cannot create a file in " + directory + ": " + std::strerror(errno));
    }
    temporaryPath_ = name.data();
    // mkstemp makes the file private; the result gets the permissions of any new file.
    ::fchmod(fd_, 0666 & ~currentUmask());
}

StagedOutput::~StagedOutput() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporaryPath_.c_str());
}

void StagedOutput::commit() {
    if (::fsync(fd_) != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) throw RenderError(outputPath_ + ": write failed: " + std::strerror(errno));
    if (std::rename(temporaryPath_.c_str(), outputPath_.c_str()) != 0) {
        throw RenderError(outputPath_ + ": cannot move the finished file into place: " + std::strerror(errno));
    }
    committed_ = true;
}

}  // namespace tavelmorine::render
