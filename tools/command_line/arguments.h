#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelmorine::command_line {

// One option a command takes: "--block" with a value, or "--quick" alone.
struct AcceptedOption {
    std::string_view name;
    bool takesValue = true;
};

// A command line split into paths and options, both in the order given, so
// a command can read repeated options ("--case a --case b") in turn.
struct ParsedArguments {
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::string>> options;  // a flag's value is empty
};

// The rules every command follows. A word starting with "--" is an option,
// given as "--name value" or "--name=value"; options may come before,
// between or after the paths; "--" ends the options, so a path may start
// with dashes. Throws UsageError for an option the command does not take, a
// value left out, or a value given to a flag.
ParsedArguments parseArguments(std::span<const std::string> words, std::span<const AcceptedOption> options);

// Throws UsageError unless the paths are exactly these, none empty:
// "expected PLUGIN IN OUT, got 2 paths".
void requirePaths(const ParsedArguments& parsed, std::initializer_list<std::string_view> names);

// True when the words ask for help: -h or --help anywhere before "--".
bool wantsHelp(std::span<const std::string> words);

}  // namespace tavelmorine::command_line
