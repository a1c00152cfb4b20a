// vsthost check: runs the named host-level cases against one plug-in file
// and prints one line per case with its figures, then the totals.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "check_case.h"
#include "command_error.h"
#include "command_registry.h"

namespace vsthost {

namespace {

constexpr tavelmorine::command_line::AcceptedOption kCheckOptions[] = {{"--quick", false}, {"--case"}};

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, kCheckOptions);
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    check::CheckContext context;
    context.pluginPath = parsed.paths[0];
    std::vector<std::string> only;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--quick")
            context.quick = true;
        else
            only.push_back(value);
    }
    for (const std::string& name : only) {
        bool known = false;
        for (const check::CheckCase* checkCase : check::checkCases()) known = known || checkCase->name == name;
        if (!known) throw tavelmorine::command_line::UsageError("there is no case named '" + name + "'");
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

const tavelmorine::command_line::CommandRegistration registration{tavelmorine::command_line::Command{
    "check", "PLUGIN [--quick] [--case NAME]...",
    "Runs the plug-in checks (lifecycle, seeds, processing grid, the core's bits, parameter, state, texts, "
    "threads, real-time, FPU, stack, denormal cost, exports) and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace vsthost
