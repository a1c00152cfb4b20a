// claphost check PLUGIN [--case NAME]...: the named host-level cases against
// one plug-in file, one line per case with its figures, then the totals.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "case_runner.h"
#include "check_case.h"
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
    std::vector<check_support::RunnableCase> cases;
    for (const check::CheckCase& checkCase : check::checkCases()) {
        cases.push_back({checkCase.name, [&checkCase, &context] { return checkCase.run(context); }});
    }
    check_support::requireKnownCases(cases, only);
    context.library = std::make_shared<ClapLibrary>(context.pluginPath);
    // The cases seed instances with this process's srand; a macOS build
    // must draw from the same C library, as it does in a Mac host.
    context.library->shareHostRand();
    std::printf("Checking %s\n", context.pluginPath.c_str());
    std::fflush(stdout);
    return check_support::runCases(cases, only);
}

const tavelmorine::command_line::CommandRegistration kCheck{{
    "check", "PLUGIN [--case NAME]...",
    "Runs the host-level checks (entry and factory, descriptor, ports, parameters, state, the core's bits, "
    "events, thread rules, real-time, FPU, exports) and exits non-zero if any fails",
    &runCheck}};

}  // namespace

}  // namespace claphost
