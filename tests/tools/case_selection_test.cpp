// Which of a checker's cases run: --case picks, --skip leaves out, and a
// name that matches no case is refused before the plug-in is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_command.h"
#include "command_error.h"

namespace tavelmorine::test {
namespace {

using check_support::CaseResult;
using check_support::RunnableCase;

// Three cases; "breaks" fails, so running it shows in the exit status.
std::vector<RunnableCase> threeCases() {
    return {{"first", [] { return CaseResult{true, "ran"}; }},
            {"breaks", [] { return CaseResult{false, "ran"}; }},
            {"last", [] { return CaseResult{true, "ran"}; }}};
}

struct SelectionCase {
    std::vector<std::string> options;
    const char* expectedLines;  // the pass/FAIL lines' names in order, then the totals
    int expectedStatus;
};

// Each row's options go through the real command-line parser and runner, and the printed report is
// boiled down to one string, so the cases run, their order and the totals are compared at once.
TEST(CaseSelection, SkipLeavesOutWhatCaseAndTheDefaultWouldRun) {
    // A skipped name stays out even when --case asks for it. Leaving out "breaks" turns the status
    // from 1 to 0, and a selection that ends up empty still counts as success.
    const SelectionCase table[] = {
        {{}, "pass first|FAIL breaks|pass last|2 passed, 1 failed", 1},
        {{"--skip", "breaks"}, "pass first|pass last|2 passed, 0 failed", 0},
        {{"--skip", "breaks", "--skip", "first"}, "pass last|1 passed, 0 failed", 0},
        {{"--case", "breaks", "--case", "last", "--skip", "breaks"}, "pass last|1 passed, 0 failed", 0},
        {{"--case", "first", "--skip", "first"}, "0 passed, 0 failed", 0},
    };
    const std::vector<RunnableCase> cases = threeCases();
    for (const SelectionCase& entry : table) {
        // The plug-in path comes first, as the one PLUGIN argument the parser is told to expect.
        std::vector<std::string> arguments{"plugin.so"};
        arguments.insert(arguments.end(), entry.options.begin(), entry.options.end());
        const check_support::CheckCommandLine line = check_support::parseCheckCommandLine(arguments, "PLUGIN");
        testing::internal::CaptureStdout();
        const int status = check_support::runCheckCommand(cases, line, [] { return std::string("plugin.so"); });
        // This also ends the capture, so it comes before the checks, whose failure messages go to
        // stdout themselves.
        const std::string output = testing::internal::GetCapturedStdout();
        std::string names;
        std::size_t start = 0;
        while (start < output.size()) {
            const std::size_t end = output.find('\n', start);
            const std::string lineText = output.substr(start, end - start);
            // A last line without a newline has to end the loop here: npos + 1 wraps to 0 and
            // would start over from the first line.
            start = end == std::string::npos ? output.size() : end + 1;
            // The heading line is no case result, so it is kept out of the comparison.
            if (lineText.rfind("Checking ", 0) == 0) continue;
            const std::size_t colon = lineText.find(':');
            // Whatever follows the first colon, such as a case's detail text, is dropped. A line
            // without a colon stays whole, because find gives npos and substr then takes
            // everything.
            names += (names.empty() ? "" : "|") + lineText.substr(0, colon);
        }
        EXPECT_EQ(names, entry.expectedLines) << output;
        EXPECT_EQ(status, entry.expectedStatus) << output;
    }
}

// The misspelt "frist" must be refused for both options; a name silently ignored would run the
// wrong set of cases.
TEST(CaseSelection, AnUnknownNameIsRefusedBeforeLoading) {
    const std::vector<RunnableCase> cases = threeCases();
    for (const char* option : {"--skip", "--case"}) {
        const std::vector<std::string> arguments{"plugin.so", option, "frist"};
        const check_support::CheckCommandLine line = check_support::parseCheckCommandLine(arguments, "PLUGIN");
        bool loaded = false;
        try {
            // The loader only records that it was called, which makes the order of name check and
            // loading visible.
            check_support::runCheckCommand(cases, line, [&] {
                loaded = true;
                return std::string("plugin.so");
            });
            ADD_FAILURE() << option << " frist was accepted";
        } catch (const command_line::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find("'frist'"), std::string::npos) << error.what();
        }
        // Checked after the try block, so it holds whether or not the error was thrown.
        EXPECT_FALSE(loaded) << option;
    }
}

}  // namespace
}  // namespace tavelmorine::test
