#pragma once

#include <optional>
#include <string>

#include "fatal_signal_cleanup.h"

namespace tavelmorine::render {

// A temporary file beside the output, moved over it only by commit(). Until
// then the output path is untouched. On Linux the file has no name until
// then (O_TMPFILE), so no ending of the process leaves it behind; where the
// filesystem cannot do that it is a hidden ".OUT.partial-..." file, removed
// by the destructor when the render fails or is interrupted and by
// FatalSignalCleanup when the process dies of a signal it can catch.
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
    // temporaryPath() is empty while the file has no name.
    void commit();

private:
    std::string outputPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
#if defined(_WIN32)
    bool readOnly_ = false;  // the replaced file was read-only
#endif
    std::optional<FatalSignalCleanup> cleanup_;  // while the temporary file has a name
};

}  // namespace tavelmorine::render
