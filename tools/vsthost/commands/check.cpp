// vsthost check: runs the named host-level cases against one plug-in file
// and prints one line per case with its figures, then the totals.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case_runner.h"
#include "check_command.h"
#include "check_case.h"
#include "command_registry.h"

namespace vsthost {

namespace {

std::string openPlugin(check::CheckContext& context, const check_support::CheckCommandLine& line) {
    context.pluginPath = line.path;
    context.quick = line.quick;
    context.library = std::make_shared<PluginLibrary>(context.pluginPath);
    return line.path;
}

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    return check_support::runCheckProgram<check::CheckContext>(invocation.arguments, "PLUGIN", check::checkCases(),
                                                               &openPlugin, /*takesQuick=*/true);
}

const tavelmorine::command_line::CommandRegistration registration{tavelmorine::command_line::Command{
    "check", "PLUGIN [--quick] [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]",
    "Runs the plug-in checks (lifecycle, seeds, processing grid, the core's bits, parameter, state, texts, "
    "threads, real-time, FPU, stack, denormal cost, exports), each in a process of its own stopped after "
    "--case-timeout seconds (60), and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace vsthost
