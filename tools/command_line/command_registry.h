#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace tavelmorine::command_line {

// What a command is run with: the program's name as the user knows it
// ("vsthost64"), the command's name and the words after it.
struct Invocation {
    std::string_view program;
    std::string_view command;
    std::span<const std::string> arguments;
};

// One command of a program. Each lives in its own file and registers itself
// with a CommandRegistration at namespace scope; runProgram finds it by
// name. run returns the exit status and may throw CommandError (or
// UsageError for a command line that makes no sense).
struct Command {
    std::string_view name;
    std::string_view usage;    // the words after the name, e.g. "PLUGIN IN OUT [options]"
    std::string_view summary;  // a sentence or two for the program's help
    int (*run)(const Invocation& invocation);
    // The whole text of "PROGRAM NAME --help"; without it, the usage and summary.
    std::string (*help)(std::string_view program) = nullptr;
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

// The commands registered in this program, in registration order.
std::span<const Command> registeredCommands();

// A program's whole command line: the program's help, each command's help,
// dispatch, and the one way every failure is told:
//   usage errors   "PROGRAM COMMAND: why" and where the usage is, exit 2
//   failures       "PROGRAM COMMAND: why", exit 1
// Help asked for goes to `out`, everything else to `errors`. words are the
// arguments after the program's own name.
int runProgram(std::string_view program, std::span<const std::string> words, std::ostream& out, std::ostream& errors);

}  // namespace tavelmorine::command_line
