#pragma once

#include <stdexcept>
#include <string>

namespace tavelmorine::command_line {

// A failure worth telling the user about in one sentence; the registry
// prints it after the program's and the command's names and exits with 1.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

// A command line that does not make sense: the message says why, the
// registry adds where to read the command's usage and exits with 2.
class UsageError : public CommandError {
public:
    explicit UsageError(const std::string& message) : CommandError(message) {}
};

}  // namespace tavelmorine::command_line
