#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavelmorine::render {

// Throws RenderError "path: no such file" / "path: is a directory" / the
// system's reason, before a library gives a vaguer message of its own.
void requireRegularFile(const std::string& path, const std::string& role);

// Throws when writing outputPath would replace or truncate one of the inputs.
// Files are compared by device and inode, so "./in.wav", a symlink or a hard
// link to the input are caught as well as the same spelling. Inputs that do
// not exist as files (a built-in processor's name, say) are skipped.
void refuseOverwritingInputs(const std::string& outputPath, const std::vector<std::string>& inputPaths);

// Where a render to outputPath lands. OUT must be a regular file or absent; a
// symbolic link is followed, so the render replaces the file it names and the
// link stays. A file that exists keeps its permissions.
struct OutputTarget {
    std::string path;                      // the file that is replaced or created
    std::optional<unsigned> existingMode;  // permission bits of the file it replaces
};

// Throws RenderError for a device, FIFO, socket, directory or dangling link,
// and for a write-protected file unless `force`.
OutputTarget checkOutputTarget(const std::string& outputPath, bool force);

}  // namespace tavelmorine::render
