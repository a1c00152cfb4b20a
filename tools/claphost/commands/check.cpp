// claphost check PLUGIN [--case NAME]...: the named host-level cases against
// one plug-in file, one line per case with its figures, then the totals.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "check_case.h"
#include "clap_host_error.h"
#include "arguments.h"
#include "command_error.h"
#include "command_registry.h"

namespace claphost {

namespace {

constexpr tavelmorine::command_line::AcceptedOption kCheckOptions[] = {{"--case"}};

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, kCheckOptions);
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    check::CheckContext context;
    context.pluginPath = parsed.paths[0];
    std::vector<std::string> only;
    for (const auto& [option, value] : parsed.options) only.push_back(value);
    for (const std::string& name : only) {
        const auto cases = check::checkCases();
        if (std::none_of(cases.begin(), cases.end(), [&](const check::CheckCase& c) { return c.name == name; })) {
            throw tavelmorine::command_line::UsageError("there is no case named '" + name + "'");
        }
    }
    context.library = std::make_shared<ClapLibrary>(context.pluginPath);
    std::printf("Checking %s\n", context.pluginPath.c_str());
    std::fflush(stdout);
    int passed = 0;
    int failed = 0;
    for (const check::CheckCase& checkCase : check::checkCases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), checkCase.name) == only.end()) continue;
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

const tavelmorine::command_line::CommandRegistration kCheck{{
    "check", "PLUGIN [--case NAME]...",
    "Runs the host-level checks (entry and factory, descriptor, ports, parameters, state, the core's bits, "
    "events, thread rules, real-time, FPU, exports) and exits non-zero if any fails",
    &runCheck}};

}  // namespace

}  // namespace claphost
