#pragma once

// The words of a host's "render" line in its program's help, joined at
// compile time from the host's own words and those of the render command
// every host shares: its options, what it writes, where its help is.

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tavelmorine::render {

// Text joined at compile time. It holds its characters itself, so a view of
// a namespace-scope constant lives as long as the program.
template <std::size_t Length>
struct JoinedText {
    char chars[Length + 1] = {};
    constexpr std::string_view view() const { return {chars, Length}; }
};

// The string literals `parts`, one after the other.
template <std::size_t... Sizes>
constexpr JoinedText<(... + (Sizes - 1))> joinText(const char (&... parts)[Sizes]) {
    JoinedText<(... + (Sizes - 1))> text;
    std::size_t at = 0;
    for (std::string_view part : {std::string_view(parts, Sizes - 1)...}) {
        for (char c : part) text.chars[at++] = c;
    }
    return text;
}

// "PLUGIN IN OUT [--asym V] [--automation FILE] OPTIONS [--format ...]
// [--bits ...]": the host's word for the plug-in file, and `options`, the
// block and precision options as the host lists them (a host whose effects
// have no 64-bit path lists no precision).
template <std::size_t PluginSize, std::size_t OptionsSize>
constexpr auto renderSynopsis(const char (&plugin)[PluginSize], const char (&options)[OptionsSize]) {
    return joinText(plugin, " IN OUT [--asym V] [--automation FILE] ", options,
                    " [--format wav|aiff|flac|ogg] [--bits 16|24|32|float|double]");
}

// "Renders the audio file IN through ROUTE: ..." with what every render
// writes, how the host names Asym, and where the program's render help is.
template <std::size_t RouteSize, std::size_t AsymSize, std::size_t ProgramSize>
constexpr auto renderSummary(const char (&route)[RouteSize], const char (&asym)[AsymSize],
                             const char (&program)[ProgramSize]) {
    return joinText("Renders the audio file IN through ", route,
                    ": mono or stereo in, stereo out, 32-bit float WAV unless asked otherwise; ", asym,
                    " fixed or automated over time; a failed render leaves no file. '", program,
                    " render --help' explains every option.");
}

}  // namespace tavelmorine::render
