/*
 * Splits a command line into positional words and option pairs in one left-to-right pass. Values
 * stay text until a caller hands them to a number parser, and bad input throws HostError.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>

#include "host_error.h"

namespace vsthost {

ParsedArguments parseArguments(std::span<const std::string> arguments, std::span<const std::string_view> flagsWithoutValue) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "--" and single-dash words such as -3 count as positional.
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            if (std::find(flagsWithoutValue.begin(), flagsWithoutValue.end(), argument) != flagsWithoutValue.end()) {
                parsed.options.emplace_back(argument, "");
                continue;
            }
            if (i + 1 >= arguments.size()) throw HostError("Option " + argument + " needs a value");
            // The next word is the value even if it starts with two dashes.
            parsed.options.emplace_back(argument, arguments[i + 1]);
            ++i;
        } else {
            parsed.positional.push_back(argument);
        }
    }
    return parsed;
}

double parseNumber(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // 1.5x leaves end at x and is refused; empty text leaves it at the terminator, so it needs its
    // own test.
    if (text.empty() || *end != '\0') throw HostError(option + " expects a number, not '" + text + "'");
    return value;
}

long long parseInteger(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw HostError(option + " expects a whole number, not '" + text + "'");
    return value;
}

}  // namespace vsthost
