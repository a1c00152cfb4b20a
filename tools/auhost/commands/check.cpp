// auhost check: runs the named cases against one component file (the Linux
// build or the macOS bundle) and prints one line per case with its
// figures, then the totals.

#include <cstdio>
#include <string>
#include <vector>

#include "case_runner.h"
#include "check_command.h"
#include "check_case.h"
#include "command_error.h"
#include "command_registry.h"
#include "hosted_component.h"
#include "macho_loader.h"

namespace auhost {

namespace {

std::string openComponent(check::CheckContext& context, const check_support::CheckCommandLine& line) {
    context.componentPath = line.path;
    context.machO = machoIsImagePath(context.componentPath.c_str()) != 0;
    const HostedComponent hosted = hostedComponent();
    std::string error;
    context.component = LoadedComponent::load(context.componentPath, hosted.entryName, hosted.description, error);
    if (!context.component) throw tavelmorine::command_line::CommandError(error);
    return line.path;
}

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    return check_support::runCheckProgram<check::CheckContext>(invocation.arguments, "COMPONENT", check::checkCases(),
                                                               &openComponent);
}

const tavelmorine::command_line::CommandRegistration registration{tavelmorine::command_line::Command{
    "check", "COMPONENT [--case NAME]... [--skip NAME]... [--case-timeout SECONDS]",
    "Runs the Audio Unit checks (open and close, formats, parameter, class info, slices, scheduled events, bypass "
    "and reset, silence flags, threads, real-time, FPU, denormal cost, exports) and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace auhost
