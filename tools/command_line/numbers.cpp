/*
 * Turns option text into numbers through one shared template that accepts the text only as a
 * whole. The parse functions answer nullopt for bad text, while the option functions wrap them and
 * throw a UsageError quoting it.
 */
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "command_error.h"

namespace tavelmorine::command_line {
namespace {

template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 with next at
    // the 'x' and is refused here; overflow arrives as an error code.
    if (text.empty() || error != std::errc() || next != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseFiniteNumber(std::string_view text) {
    const std::optional<double> value = parseWhole<double>(text);
    // from_chars reads "inf" and "nan" as valid doubles, so they have to be turned away
    // separately.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<long long> parseWholeNumber(std::string_view text) { return parseWhole<long long>(text); }

double numberOption(std::string_view option, std::string_view text) {
    const std::optional<double> value = parseFiniteNumber(text);
    if (!value) throw UsageError(std::string(option) + " expects a number, not '" + std::string(text) + "'");
    return *value;
}

long long wholeNumberOption(std::string_view option, std::string_view text) {
    const std::optional<long long> value = parseWholeNumber(text);
    if (!value) throw UsageError(std::string(option) + " expects a whole number, not '" + std::string(text) + "'");
    return *value;
}

}  // namespace tavelmorine::command_line
