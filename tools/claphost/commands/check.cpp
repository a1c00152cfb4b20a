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

std::string openPlugin(check::CheckContext& context, const check_support::CheckCommandLine& line) {
    context.pluginPath = line.path;
    context.library = std::make_shared<ClapLibrary>(context.pluginPath);
    // The cases seed instances with this process's srand; a macOS build
    // must draw from the same C library, as it does in a Mac host.
    context.library->shareHostRand();
    return line.path;
}

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    return check_support::runCheckProgram<check::CheckContext>(invocation.arguments, "PLUGIN", check::checkCases(),
                                                               &openPlugin);
}

const tavelmorine::command_line::CommandRegistration kCheck{{
    "check", "PLUGIN [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]",
    "Runs the host-level checks (entry and factory, descriptor, ports, parameters, state, the core's bits, "
    "events, thread rules, real-time, FPU, exports) and exits non-zero if any fails",
    &runCheck}};

}  // namespace

}  // namespace claphost
