#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace check_support {

namespace figures_pieces {

inline void append(std::string& text, std::string_view words) { text += words; }

// Any integer, whatever its width and sign, in decimal.
template <std::integral Count>
void append(std::string& text, Count count) {
    static_assert(!std::same_as<Count, bool> && !std::same_as<Count, char>,
                  "truth values and characters are no counts: write them as words");
    text += std::to_string(count);
}

}  // namespace figures_pieces

// A case's figures written out piece by piece: words as they are, counts in
// decimal, e.g. figuresText(calls, " calls, ", changed, " changed").
template <typename... Pieces>
std::string figuresText(const Pieces&... pieces) {
    std::string text;
    (figures_pieces::append(text, pieces), ...);
    return text;
}

}  // namespace check_support
