#pragma once

#include <optional>
#include <string_view>

namespace tavelmorine::command_line {

// Numbers as a user types them, in any locale: a decimal point is always
// '.'. The whole text must be the number (no spaces, no sign '+'), and only
// finite values count: "nan", "inf" and values beyond the type's range are
// refused rather than turned into something the user did not write.
std::optional<double> parseFiniteNumber(std::string_view text);
std::optional<long long> parseWholeNumber(std::string_view text);

// The same for an option's value; throw UsageError naming the option:
// "--param expects a number, not 'x'".
double numberOption(std::string_view option, std::string_view text);
long long wholeNumberOption(std::string_view option, std::string_view text);

}  // namespace tavelmorine::command_line
