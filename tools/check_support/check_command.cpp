/*
 * Turns a checker's words into a CheckCommandLine and carries it out. The names are checked first,
 * then the plug-in is opened through the callback, and then either the list runs or the one case
 * from --run-case is answered.
 */
#include "check_command.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "arguments.h"
#include "command_error.h"
#include "numbers.h"

namespace check_support {

namespace {

// --quick last: a checker that takes no quick form accepts all but it.
constexpr tavelmorine::command_line::AcceptedOption kOptions[] = {
    {"--case"}, {"--skip"}, {"--case-timeout"}, {"--run-case"}, {"--quick", false}};

}  // namespace

CheckCommandLine parseCheckCommandLine(std::span<const std::string> arguments, std::string_view pathName,
                                       bool takesQuick) {
    namespace command_line = tavelmorine::command_line;
    // Leaves the last entry out of the span when takesQuick is false: 4 of the 5 options are then
    // accepted.
    const std::span<const command_line::AcceptedOption> accepted(kOptions, std::size(kOptions) - (takesQuick ? 0 : 1));
    const auto parsed = command_line::parseArguments(arguments, accepted);
    command_line::requirePaths(parsed, {pathName});
    CheckCommandLine line;
    line.path = parsed.paths[0];
    line.settings.startsItselfForCases = true;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--quick") {
            line.quick = true;
        } else if (option == "--case-timeout") {
            const std::optional<double> seconds = command_line::parseFiniteNumber(value);
            // Refuses words that are not a number as well as 0 and negative ones: "0.5" passes,
            // "0" and "-5" do not.
            if (!seconds || *seconds <= 0.0) {
                throw command_line::UsageError("--case-timeout takes a number of seconds above 0, not '" + value +
                                               "'");
            }
            line.settings.caseTimeLimitSeconds = *seconds;
        } else if (option == "--run-case") {
            line.childCase = value;
        } else if (option == "--skip") {
            line.skipped.push_back(value);
        } else {
            // Only --case is left here; it may be repeated, and each use adds a name.
            line.selected.push_back(value);
        }
    }
    return line;
}

int runCheckCommand(std::span<const RunnableCase> cases, const CheckCommandLine& line,
                    const std::function<std::string()>& open) {
    requireKnownCases(cases, line.selected);
    requireKnownCases(cases, line.skipped);
    // Comes before either way of running, since a started child is a new process and has to load
    // the plug-in for itself.
    const std::string checked = open();
    // --run-case wins over any --case or --skip, which the child still has from its parent's
    // command line.
    if (!line.childCase.empty()) return answerCaseForParent(cases, line.childCase);
    std::printf("Checking %s%s\n", checked.c_str(), line.quick ? " (quick)" : "");
    std::fflush(stdout);
    return runCases(cases, line.selected, line.skipped, line.settings);
}

}  // namespace check_support
