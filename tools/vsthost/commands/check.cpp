// vsthost check: runs the named host-level cases against one plug-in file
// and prints one line per case with its figures, then the totals.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "case_runner.h"
#include "check_case.h"
#include "command_error.h"
#include "command_registry.h"
#include "numbers.h"

namespace vsthost {

namespace {

constexpr tavelmorine::command_line::AcceptedOption kCheckOptions[] = {{"--quick", false}, {"--case"}, {"--case-timeout"}, {"--run-case"}};

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, kCheckOptions);
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    check::CheckContext context;
    context.pluginPath = parsed.paths[0];
    std::vector<std::string> only;
    check_support::RunSettings settings;
    settings.startsItselfForCases = true;
    std::string childCase;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--quick") {
            context.quick = true;
        } else if (option == "--case-timeout") {
            const std::optional<double> seconds = tavelmorine::command_line::parseFiniteNumber(value);
            if (!seconds || *seconds <= 0.0) {
                throw tavelmorine::command_line::UsageError("--case-timeout takes a number of seconds above 0, not '" +
                                                            value + "'");
            }
            settings.caseTimeLimitSeconds = *seconds;
        } else if (option == "--run-case") {
            // Not in the help: how the check starts itself for one case
            // where the system has no fork.
            childCase = value;
        } else {
            only.push_back(value);
        }
    }
    std::vector<check_support::RunnableCase> cases;
    for (const check::CheckCase* checkCase : check::checkCases()) {
        cases.push_back({checkCase->name, [checkCase, &context] { return checkCase->run(context); },
                         checkCase->applies == nullptr || checkCase->applies(), checkCase->gate, checkCase->standalone});
    }
    check_support::requireKnownCases(cases, only);
    context.library = std::make_shared<PluginLibrary>(context.pluginPath);
    if (!childCase.empty()) return check_support::answerCaseForParent(cases, childCase);
    std::printf("Checking %s%s\n", context.pluginPath.c_str(), context.quick ? " (quick)" : "");
    std::fflush(stdout);
    return check_support::runCases(cases, only, settings);
}

const tavelmorine::command_line::CommandRegistration registration{tavelmorine::command_line::Command{
    "check", "PLUGIN [--quick] [--case NAME]... [--case-timeout SECONDS]",
    "Runs the plug-in checks (lifecycle, seeds, processing grid, the core's bits, parameter, state, texts, "
    "threads, real-time, FPU, stack, denormal cost, exports), each in a process of its own stopped after "
    "--case-timeout seconds (60), and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace vsthost
