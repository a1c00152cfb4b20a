/*
 * Turns the text of an automation file into a lane of time and value points, and evaluates that
 * lane at a given time. loadAutomation reads a bounded number of bytes, textOf refuses what is not
 * plain text and drops a byte-order mark, and parseAutomation checks the lines one by one and
 * builds the AsymAutomation. The parser hands over at least one point and times that do not
 * decrease; valueAt relies on both. Bad input ends in a RenderError that starts with the source's
 * name.
 */
#include "automation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "file_checks.h"
#include "numbers.h"
#include "render_error.h"

namespace tavelmorine::render {
namespace {

// '\r' counts as blank, so lines ending in CRLF parse like any other. '\n' is left out because
// parseAutomation has already cut the text there.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the caller's line, not copies, so they last only as long as the text
// behind it.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Trailing blanks bring i to the end with start equal to it, and no empty word is added:
        // "0.5  1 " gives "0.5" and "1" only.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

// Only emptiness is checked here. The order of the times is the caller's duty, because the binary
// search in valueAt needs them sorted.
AsymAutomation::AsymAutomation(std::vector<AutomationPoint> points) : points_(std::move(points)) {
    if (points_.empty()) throw RenderError("automation lane has no points");
}

float AsymAutomation::valueAt(double seconds) const noexcept {
    // The last point at or before this time; with a jump that is the later one.
    const auto after = std::upper_bound(points_.begin(), points_.end(), seconds,
                                        [](double t, const AutomationPoint& p) { return t < p.seconds; });
    if (after == points_.begin()) return points_.front().asym;
    // Also taken at exactly the last point's time, since upper_bound looks for a strictly later
    // point.
    if (after == points_.end()) return points_.back().asym;
    const AutomationPoint& a = *(after - 1);
    const AutomationPoint& b = *after;
    // Here a.seconds <= seconds < b.seconds, so the divisor is above zero even where points share
    // a time. Between (1 s, 0.2) and (3 s, 0.6), 2.5 s gives a fraction of 0.75 and a value of
    // 0.5.
    const double fraction = (seconds - a.seconds) / (b.seconds - a.seconds);
    return static_cast<float>(a.asym + (static_cast<double>(b.asym) - a.asym) * fraction);
}

AsymAutomation parseAutomation(std::string_view text, const std::string& sourceName) {
    std::vector<AutomationPoint> points;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) continue;

        const std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
        if (words.size() != 2) {
            // Both views lie in the same line, so this range quotes the input with its original
            // spacing between the words.
            std::string got(words.front().data(), words.back().data() + words.back().size());
            throw RenderError(where + "expected 'time_in_seconds value', got '" + got + "'");
        }
        const std::optional<double> time = command_line::parseFiniteNumber(words[0]);
        const std::optional<double> asym = command_line::parseFiniteNumber(words[1]);
        if (!time) throw RenderError(where + "'" + std::string(words[0]) + "' is not a time in seconds");
        if (!asym) throw RenderError(where + "'" + std::string(words[1]) + "' is not a number");
        const double seconds = *time;
        const double value = *asym;
        if (seconds < 0.0) throw RenderError(where + "time " + std::string(words[0]) + " is negative");
        if (!points.empty() && seconds < points.back().seconds) {
            throw RenderError(where + "time " + std::string(words[0]) +
                              " comes before the previous line's; times must not decrease");
        }
        // Compared as double, before the narrowing below: 1.00000001 is refused here, while as a
        // float it would have become exactly 1.
        if (value < 0.0 || value > 1.0) {
            throw RenderError(where + "Asym " + std::string(words[1]) + " lies outside 0 to 1");
        }
        points.push_back({seconds, static_cast<float>(value)});
    }
    if (points.empty()) throw RenderError(sourceName + ": no automation points (lines of 'time_in_seconds value')");
    return AsymAutomation(std::move(points));
}

AsymAutomation loadAutomation(const std::string& path) {
    requireRegularFile(path, "automation file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw RenderError(path + ": cannot read automation file: " + std::strerror(errno));
    // Read at most one byte past the limit: a device like /dev/zero never ends.
    std::string contents(kMaxAutomationBytes + 1, '\0');
    file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
    // badbit counts as an error. gcount then tells how much of the buffer is real.
    if (file.bad()) throw RenderError(path + ": cannot read automation file: " + std::strerror(errno));
    contents.resize(static_cast<std::size_t>(file.gcount()));
    if (contents.size() > kMaxAutomationBytes) {
        throw RenderError(path + ": longer than " + std::to_string(kMaxAutomationBytes >> 20) +
                          " MiB; not an automation file");
    }
    // The view from textOf points into contents, which outlives the parse; the resulting points
    // hold numbers and no views.
    return parseAutomation(textOf(contents, path), path);
}

std::string_view textOf(std::string_view contents, const std::string& sourceName) {
    const bool utf16 = contents.size() >= 2 && ((contents[0] == '\xFF' && contents[1] == '\xFE') ||
                                                (contents[0] == '\xFE' && contents[1] == '\xFF'));
    if (utf16) {
        throw RenderError(sourceName +
                          ": is UTF-16 text (what PowerShell writes by default); save it as UTF-8 or ASCII, "
                          "e.g. with Out-File -Encoding utf8");
    }
    if (contents.substr(0, 3) == "\xEF\xBB\xBF") contents.remove_prefix(3);  // a UTF-8 byte-order mark
    if (contents.find('\0') != std::string_view::npos) {
        throw RenderError(sourceName + ": holds NUL bytes, so it is not text (UTF-16 without a byte-order "
                                       "mark, or a binary file); save it as UTF-8 or ASCII");
    }
    return contents;
}

}  // namespace tavelmorine::render
