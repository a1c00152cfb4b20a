#include "parameter_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tavelmorine::clap {

bool formatAsym(double value, char* text, std::uint32_t capacity) noexcept {
    if (text == nullptr || capacity == 0) return false;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    if (error != std::errc() || length >= capacity) {
        text[0] = '\0';
        return false;
    }
    std::memcpy(text, buffer, length);
    text[length] = '\0';
    return true;
}

bool parseAsym(const char* text, double& value) noexcept {
    if (text == nullptr) return false;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // from_chars takes no leading plus sign.
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && *begin == '-') return false;
    }
    double parsed = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (error != std::errc() || stop != end || begin == end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace tavelmorine::clap
