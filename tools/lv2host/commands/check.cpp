// lv2host check PLUGIN [--case NAME]... [--case-timeout SECONDS]: the named
// host-level cases against one LV2 plug-in, each in a process of its own,
// one line per case with its figures, then the totals.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "case_runner.h"
#include "check_case.h"
#include "command_error.h"
#include "command_registry.h"
#include "last_call.h"
#include "lv2_instance.h"
#include "numbers.h"

namespace lv2host {

namespace {

namespace command_line = tavelmorine::command_line;

constexpr command_line::AcceptedOption kCheckOptions[] = {{"--case"}, {"--case-timeout"}};

void noteCall(const char* name) { check_support::noteLastCall(name); }

int runCheck(const command_line::Invocation& invocation) {
    const auto parsed = command_line::parseArguments(invocation.arguments, kCheckOptions);
    command_line::requirePaths(parsed, {"PLUGIN"});
    check::CheckContext context;
    context.pluginPath = parsed.paths[0];
    std::vector<std::string> only;
    check_support::RunSettings settings;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--case-timeout") {
            const std::optional<double> seconds = command_line::parseFiniteNumber(value);
            if (!seconds || *seconds <= 0.0) {
                throw command_line::UsageError("--case-timeout takes a number of seconds above 0, not '" + value + "'");
            }
            settings.caseTimeLimitSeconds = *seconds;
        } else {
            only.push_back(value);
        }
    }
    std::vector<check_support::RunnableCase> cases;
    for (const check::CheckCase& checkCase : check::checkCases()) {
        cases.push_back({checkCase.name, [&checkCase, &context] { return checkCase.run(context); }, true,
                         checkCase.gate, checkCase.standalone});
    }
    check_support::requireKnownCases(cases, only);
    context.library = std::make_shared<Lv2Library>(context.pluginPath);
    Lv2Instance::observeCalls(&noteCall);
    std::printf("Checking %s\n", context.library->binaryPath().c_str());
    std::fflush(stdout);
    return check_support::runCases(cases, only, settings);
}

const command_line::CommandRegistration kCheck{
    {"check", "PLUGIN [--case NAME]... [--case-timeout SECONDS]",
     "Runs the host-level checks (descriptor, exports, instance cycles, reactivation, the processing grid, block "
     "partitions, in-place buffers, the core's bits, non-finite controls, isolation, real-time, FPU) against an LV2 "
     "plug-in, named by its bundle directory or its shared object, each in a process of its own stopped after "
     "--case-timeout seconds (60), and exits non-zero if any fails",
     &runCheck}};

}  // namespace

}  // namespace lv2host
