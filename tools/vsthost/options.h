#pragma once

#include <span>
#include <string>
#include <vector>

namespace vsthost {

// Arguments split into positional ones and "--name value" options, in
// order, so a subcommand can read repeated options. Throws HostError on an
// option without its value.
struct ParsedArguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
};
ParsedArguments parseArguments(std::span<const std::string> arguments, std::span<const std::string_view> flagsWithoutValue = {});

// Number parsing with a message that names the option.
double parseNumber(const std::string& option, const std::string& text);
long long parseInteger(const std::string& option, const std::string& text);

}  // namespace vsthost
