#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelmorine::render {

struct AutomationPoint {
    double seconds;
    float asym;
};

// An Asym automation lane: straight lines between points, the first value
// held before the first point and the last after the last. Two points at the
// same time make a jump: the later line is the value from that time on.
class AsymAutomation {
public:
    explicit AsymAutomation(std::vector<AutomationPoint> points);

    // The lane's value at a time, as a host evaluates it at a block's start.
    float valueAt(double seconds) const noexcept;

    const std::vector<AutomationPoint>& points() const noexcept { return points_; }

private:
    std::vector<AutomationPoint> points_;
};

// Parses lines of "time_in_seconds value"; '#' starts a comment, blank lines
// are skipped. Times are in seconds from the start of the file, never
// negative and never decreasing; values lie in 0..1. Throws RenderError with
// "sourceName:line: reason" on the first bad line.
AsymAutomation parseAutomation(std::string_view text, const std::string& sourceName);

// Reads and parses an automation file; errors name the file.
// The most an automation file may hold: far more than any lane needs.
inline constexpr std::size_t kMaxAutomationBytes = std::size_t{16} << 20;

// The text of an automation file's contents: a UTF-8 byte-order mark is
// skipped; UTF-16 and other text with NUL bytes throw RenderError saying so.
std::string_view textOf(std::string_view contents, const std::string& sourceName);

AsymAutomation loadAutomation(const std::string& path);

}  // namespace tavelmorine::render
