#include "parameter_text.h"

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tavelmorine::clap {
namespace {

#if defined(__cpp_lib_to_chars)
// [begin, end) holds exactly one decimal number.
bool readDecimal(const char* begin, const char* end, double& value) noexcept {
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    return error == std::errc() && stop == end;
}
#else
// The C++ library of the macOS build reads no floating-point numbers with
// from_chars, so the C library's strtod reads them: correctly rounded like
// from_chars, given only what from_chars takes (digits, one point, an
// exponent; no hexadecimal, no "inf" or "nan", no blanks), and with the
// point it reads under the host's LC_NUMERIC, which a host may have set to
// a comma.
bool readDecimal(const char* begin, const char* end, double& value) noexcept {
    char copy[128];
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length >= sizeof copy - 8) return false;  // room for a longer point
    const char* point = std::localeconv()->decimal_point;
    const std::size_t pointLength = point != nullptr ? std::strlen(point) : 0;
    if (pointLength == 0 || pointLength > 8) return false;
    std::size_t used = 0;
    for (const char* at = begin; at < end; ++at) {
        const char c = *at;
        if (c == '.') {
            std::memcpy(copy + used, point, pointLength);
            used += pointLength;
            continue;
        }
        if (!((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
        copy[used++] = c;
    }
    copy[used] = '\0';
    // from_chars takes a sign only at the very start and after an exponent's e.
    for (std::size_t i = 1; i < used; ++i) {
        if ((copy[i] == '+' || copy[i] == '-') && copy[i - 1] != 'e' && copy[i - 1] != 'E') return false;
    }
    if (copy[0] == '+') return false;
    char* stop = nullptr;
    errno = 0;
    value = std::strtod(copy, &stop);
    // Out of range, as from_chars answers it: too large, or too small to be
    // anything but zero.
    if (errno == ERANGE && (value == 0.0 || !std::isfinite(value))) return false;
    return stop == copy + used;
}
#endif

}  // namespace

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
    if (begin == end || !readDecimal(begin, end, parsed) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace tavelmorine::clap
