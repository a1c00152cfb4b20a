#pragma once

#include <span>
#include <string>
#include <string_view>

#include "render_request.h"

namespace tavelmorine::render {

// The text of "PROGRAM render --help", for every host's render command.
std::string renderUsage(std::string_view program);

// Parses the words after "render" by the rules every command follows
// (options anywhere, "--name value" or "--name=value", "--" ends options).
// Throws command_line::UsageError.
RenderRequest parseRenderArguments(std::span<const std::string> words);

}  // namespace tavelmorine::render
