#pragma once

#include <optional>
#include <string>

namespace tavelmorine::render {

// A hidden temporary file beside the output, renamed over it only by
// commit(). Until then the output path is untouched; if the render fails or
// is interrupted, the destructor removes the temporary file, so a failed
// render never leaves a half-written output behind.
class StagedOutput {
public:
    // The finished file gets `mode` (the permissions of the file it replaces)
    // when given, else those of any new file.
    explicit StagedOutput(const std::string& outputPath, std::optional<unsigned> mode = std::nullopt);  // throws RenderError
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    int fd() const noexcept { return fd_; }
    const std::string& temporaryPath() const noexcept { return temporaryPath_; }

    // Flushes to disk and moves the finished file into place.
    void commit();

private:
    std::string outputPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
    bool readOnly_ = false;  // Windows: the replaced file was read-only
};

}  // namespace tavelmorine::render
