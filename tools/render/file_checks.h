#pragma once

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

}  // namespace tavelmorine::render
