// claphost check PLUGIN [--case NAME]...: the named host-level cases against
// one plug-in file, one line per case with its figures, then the totals.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "case_runner.h"
#include "check_command.h"
#include "check_case.h"
#include "command_registry.h"

namespace claphost {

namespace {

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    const auto line = check_support::parseCheckCommandLine(invocation.arguments, "PLUGIN");
    check::CheckContext context;
    context.pluginPath = line.path;
    const auto cases = check_support::runnableCases(check::checkCases(), context);
    return check_support::runCheckCommand(cases, line, [&] {
        context.library = std::make_shared<ClapLibrary>(context.pluginPath);
        // The cases seed instances with this process's srand; a macOS build
        // must draw from the same C library, as it does in a Mac host.
        context.library->shareHostRand();
        return line.path;
    });
}

const tavelmorine::command_line::CommandRegistration kCheck{{
    "check", "PLUGIN [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]",
    "Runs the host-level checks (entry and factory, descriptor, ports, parameters, state, the core's bits, "
    "events, thread rules, real-time, FPU, exports) and exits non-zero if any fails",
    &runCheck}};

}  // namespace

}  // namespace claphost
