// auhost check: runs the named cases against one component file (the Linux
// build or the macOS bundle) and prints one line per case with its
// figures, then the totals.

#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "case_runner.h"
#include "check_case.h"
#include "command_error.h"
#include "command_registry.h"
#include "hosted_component.h"
#include "macho_loader.h"

namespace auhost {

namespace {

constexpr tavelmorine::command_line::AcceptedOption kCheckOptions[] = {{"--case"}};

int runCheck(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, kCheckOptions);
    tavelmorine::command_line::requirePaths(parsed, {"COMPONENT"});
    check::CheckContext context;
    context.componentPath = parsed.paths[0];
    context.machO = machoIsImagePath(context.componentPath.c_str()) != 0;
    std::vector<std::string> only;
    for (const auto& [option, value] : parsed.options) only.push_back(value);
    std::vector<check_support::RunnableCase> cases;
    for (const check::CheckCase* checkCase : check::checkCases()) {
        cases.push_back({checkCase->name, [checkCase, &context] { return checkCase->run(context); },
                         checkCase->applies == nullptr || checkCase->applies()});
    }
    check_support::requireKnownCases(cases, only);
    const HostedComponent hosted = hostedComponent();
    std::string error;
    context.component = LoadedComponent::load(context.componentPath, hosted.entryName, hosted.description, error);
    if (!context.component) throw tavelmorine::command_line::CommandError(error);
    std::printf("Checking %s\n", context.componentPath.c_str());
    std::fflush(stdout);
    return check_support::runCases(cases, only);
}

const tavelmorine::command_line::CommandRegistration registration{tavelmorine::command_line::Command{
    "check", "COMPONENT [--case NAME]...",
    "Runs the Audio Unit checks (open and close, formats, parameter, class info, slices, scheduled events, bypass "
    "and reset, silence flags, threads, real-time, FPU, denormal cost, exports) and exits non-zero if any fails",
    runCheck}};

}  // namespace

}  // namespace auhost
