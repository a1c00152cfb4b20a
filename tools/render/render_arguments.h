#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "render_request.h"

namespace tavelmorine::render {

// Thrown for a command line that does not make sense; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options text printed by "render --help", for a host's own help.
std::string renderUsage(const std::string& program);

// Parses the words after "render". Options may come before, between or after
// the three paths, as "--name value" or "--name=value"; "--" ends options.
// Throws UsageError.
RenderRequest parseRenderArguments(const std::vector<std::string>& words);

// True when the words ask for help (-h or --help anywhere before "--").
bool wantsRenderHelp(const std::vector<std::string>& words);

}  // namespace tavelmorine::render
