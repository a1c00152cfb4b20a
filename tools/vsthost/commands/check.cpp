// vsthost check: runs the named host-level cases against one plug-in file
// and prints one line per case with its figures, then the totals.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check_case.h"
#include "host_error.h"
#include "subcommand.h"

namespace vsthost {

namespace {

int runCheck(std::span<const std::string> arguments) {
    check::CheckContext context;
    std::vector<std::string> only;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--quick") {
            context.quick = true;
        } else if (argument == "--case" && i + 1 < arguments.size()) {
            only.push_back(arguments[++i]);
        } else if (!argument.empty() && argument[0] == '-') {
            throw HostError("unknown option '" + argument + "' (use --quick or --case NAME)");
        } else if (context.pluginPath.empty()) {
            context.pluginPath = argument;
        } else {
            throw HostError("only one plug-in file at a time, not also '" + argument + "'");
        }
    }
    if (context.pluginPath.empty()) throw HostError("which plug-in? usage: check PLUGIN [--quick] [--case NAME]");
    for (const std::string& name : only) {
        bool known = false;
        for (const check::CheckCase* checkCase : check::checkCases()) known = known || checkCase->name == name;
        if (!known) throw HostError("there is no case named '" + name + "'");
    }
    context.library = std::make_shared<PluginLibrary>(context.pluginPath);
    std::printf("Checking %s%s\n", context.pluginPath.c_str(), context.quick ? " (quick)" : "");
    std::fflush(stdout);

    int passed = 0;
    int failed = 0;
    for (const check::CheckCase* listed : check::checkCases()) {
        const check::CheckCase& checkCase = *listed;
        if (!only.empty() && std::find(only.begin(), only.end(), checkCase.name) == only.end()) continue;
        if (checkCase.applies != nullptr && !checkCase.applies()) continue;
        const auto started = std::chrono::steady_clock::now();
        check::CaseResult result;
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

const SubcommandRegistration registration{Subcommand{
    "check", "PLUGIN [--quick] [--case NAME]...",
    "Runs the plug-in checks (lifecycle, seeds, processing grid, the core's bits, parameter, state, texts, "
    "threads, real-time, FPU, stack, denormal cost, exports) and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace vsthost
