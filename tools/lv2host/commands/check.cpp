// lv2host check PLUGIN [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]: the named
// host-level cases against one LV2 plug-in, each in a process of its own,
// one line per case with its figures, then the totals.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "case_runner.h"
#include "check_command.h"
#include "check_case.h"
#include "command_registry.h"
#include "last_call.h"
#include "lv2_instance.h"

namespace lv2host {

namespace {

namespace command_line = tavelmorine::command_line;

void noteCall(const char* name) { check_support::noteLastCall(name); }

std::string openPlugin(check::CheckContext& context, const check_support::CheckCommandLine& line) {
    context.pluginPath = line.path;
    context.library = std::make_shared<Lv2Library>(context.pluginPath);
    Lv2Instance::observeCalls(&noteCall);
    return context.library->binaryPath();
}

int runCheck(const command_line::Invocation& invocation) {
    return check_support::runCheckProgram<check::CheckContext>(invocation.arguments, "PLUGIN", check::checkCases(),
                                                               &openPlugin);
}

const command_line::CommandRegistration kCheck{
    {"check", "PLUGIN [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]",
     "Runs the host-level checks (descriptor, exports, instance cycles, reactivation, the processing grid, block "
     "partitions, in-place buffers, the core's bits, non-finite controls, isolation, real-time, FPU) against an LV2 "
     "plug-in, named by its bundle directory or its shared object, each in a process of its own stopped after "
     "--case-timeout seconds (60), and exits non-zero if any fails",
     &runCheck}};

}  // namespace

}  // namespace lv2host
