// claphost check PLUGIN [--case NAME]...: the named host-level cases against
// one plug-in file, one line per case with its figures, then the totals.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "check/check_case.h"
#include "clap_host_error.h"
#include "commands.h"

namespace claphost {

// Reads the whole command line before loading the plug-in, so a bad argument throws while none of
// the plug-in's code has run. Returns 0 when no selected case failed and 1 otherwise; exceptions
// thrown before the first case are left to the caller.
int commandCheck(const std::vector<std::string>& arguments) {
    check::CheckContext context;
    std::vector<std::string> only;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A "--case" at the very end has no name to take, so it falls through to the branch below
        // and is refused there.
        if (argument == "--case" && i + 1 < arguments.size()) {
            only.push_back(arguments[++i]);
        } else if (!argument.empty() && argument[0] == '-') {
            throw ClapHostError("unknown option '" + argument + "' (use --case NAME)");
        } else if (context.pluginPath.empty()) {
            context.pluginPath = argument;
        } else {
            throw ClapHostError("only one plug-in file at a time, not also '" + argument + "'");
        }
    }
    if (context.pluginPath.empty()) throw ClapHostError("which plug-in? usage: check PLUGIN.clap [--case NAME]");
    // Names are matched before the library loads; otherwise a mistyped name would select nothing
    // and the run would end with "0 passed, 0 failed" and status 0.
    for (const std::string& name : only) {
        const auto cases = check::checkCases();
        if (std::none_of(cases.begin(), cases.end(), [&](const check::CheckCase& c) { return c.name == name; })) {
            throw ClapHostError("there is no case named '" + name + "'");
        }
    }
    context.library = std::make_shared<ClapLibrary>(context.pluginPath);
    std::printf("Checking %s\n", context.pluginPath.c_str());
    // Flushed at once, here and after each case, so the lines so far are not lost if the plug-in
    // brings the process down.
    std::fflush(stdout);
    int passed = 0;
    int failed = 0;
    for (const check::CheckCase& checkCase : check::checkCases()) {
        // Cases run in the table's order, not the command line's, and a name given twice still
        // runs once.
        if (!only.empty() && std::find(only.begin(), only.end(), checkCase.name) == only.end()) continue;
        const auto started = std::chrono::steady_clock::now();
        check::CaseResult result;
        // An exception fails this case alone: its text becomes the figures, and the next case
        // still runs.
        try {
            result = checkCase.run(context);
        } catch (const std::exception& error) {
            result = check::CaseResult{false, std::string("stopped: ") + error.what()};
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        (result.passed ? passed : failed) += 1;
        std::printf("%s %.*s: %s (%.2f s)\n", result.passed ? "pass" : "FAIL", static_cast<int>(checkCase.name.size()),
                    checkCase.name.data(), result.figures.c_str(), seconds);
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace claphost
