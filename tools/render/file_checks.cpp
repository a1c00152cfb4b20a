#include "file_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "render_error.h"

namespace tavelmorine::render {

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
    for (const std::string& inputPath : inputPaths) {
        struct stat input {};
        if (::stat(inputPath.c_str(), &input) != 0) continue;
        if (input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
            throw RenderError(outputPath + ": is the same file as the input " + inputPath +
                              "; choose another output name (nothing was written)");
        }
    }
}

}  // namespace tavelmorine::render
