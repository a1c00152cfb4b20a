#pragma once

#include <stdexcept>
#include <string>

namespace tavelmorine::render {

// A failure the user can act on. The message names the file and the reason,
// e.g. "in.wav: no such file"; the caller adds the command's name in front.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tavelmorine::render
