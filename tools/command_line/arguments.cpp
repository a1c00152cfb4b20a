/*
 * Splits a command's words into paths and options in one pass, then lets the command check its
 * paths by number. The parser knows only the options it is handed and leaves the meaning of their
 * values to the caller. Mistakes leave as UsageError, whose text names the word at fault. The help
 * test is separate and needs no option list, so it can run before any parsing.
 */
#include "arguments.h"

#include <algorithm>

#include "command_error.h"

namespace tavelmorine::command_line {
namespace {

// The length test keeps a bare "--" from being an option; words with one dash, such as "-x", are
// taken as paths.
bool isOption(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

const AcceptedOption* findOption(std::span<const AcceptedOption> options, std::string_view name) {
    const auto found =
        std::find_if(options.begin(), options.end(), [name](const AcceptedOption& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

}  // namespace

ParsedArguments parseArguments(std::span<const std::string> words, std::span<const AcceptedOption> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !isOption(word)) {
            parsed.paths.push_back(word);
            continue;
        }
        // Only the first '=' splits: "--case=a=b" gives "--case" and "a=b". Without one, find
        // returns npos and substr keeps the whole word.
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const AcceptedOption* accepted = findOption(options, name);
        if (accepted == nullptr) throw UsageError("unknown option " + name);
        if (!accepted->takesValue) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
            parsed.options.emplace_back(name, "");
        } else if (equals != std::string::npos) {
            parsed.options.emplace_back(name, word.substr(equals + 1));
        } else {
            // The next word is taken as the value whatever it looks like, even when it starts with
            // dashes.
            if (i + 1 >= words.size()) throw UsageError(name + " needs a value");
            parsed.options.emplace_back(name, words[++i]);
        }
    }
    return parsed;
}

void requirePaths(const ParsedArguments& parsed, std::initializer_list<std::string_view> names) {
    if (parsed.paths.size() != names.size()) {
        std::string expected;
        for (std::string_view name : names) expected += (expected.empty() ? "" : " ") + std::string(name);
        throw UsageError("expected " + expected + ", got " + std::to_string(parsed.paths.size()) +
                         (parsed.paths.size() == 1 ? " path" : " paths"));
    }
    // The counts are equal by now, so the name moves in step with the path and never passes the
    // end.
    const auto* name = names.begin();
    for (const std::string& path : parsed.paths) {
        if (path.empty()) throw UsageError(std::string(*name) + " must not be empty");
        ++name;
    }
}

bool wantsHelp(std::span<const std::string> words) {
    for (const std::string& word : words) {
        if (word == "--") return false;
        if (word == "-h" || word == "--help") return true;
    }
    return false;
}

}  // namespace tavelmorine::command_line
