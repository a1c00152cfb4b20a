#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "case_runner.h"

namespace check_support {

// The command line every checker takes:
//   PATH [--case NAME]... [--skip NAME]... [--case-timeout SECONDS] [--quick, where taken]
// and, not in the help, "--run-case NAME": how a checker starts itself for
// one case where the system has no fork.
struct CheckCommandLine {
    std::string path;
    std::vector<std::string> selected;
    std::vector<std::string> skipped;
    RunSettings settings;
    std::string childCase;
    bool quick = false;
};

// Throws command_line::UsageError for anything else, naming the path
// `pathName` ("PLUGIN", "COMPONENT") when it is missing.
CheckCommandLine parseCheckCommandLine(std::span<const std::string> arguments, std::string_view pathName,
                                       bool takesQuick = false);

// What a checker's command does once it has its cases: refuses unknown case
// names before anything is loaded, calls `open` (which loads the plug-in,
// throws command_line::CommandError when it cannot and answers the file it
// checks), then either answers the one case it was started for or prints
// "Checking FILE" and runs the selected cases. Answers the exit status.
int runCheckCommand(std::span<const RunnableCase> cases, const CheckCommandLine& line,
                    const std::function<std::string()>& open);

// A checker's case table as the runner sees it: each entry (a case or a
// pointer to one) with a name and run(context), and where it has them,
// applies() and the gate and standalone marks.
template <typename CaseTable, typename Context>
std::vector<RunnableCase> runnableCases(const CaseTable& table, Context& context) {
    std::vector<RunnableCase> cases;
    for (const auto& entry : table) {
        const auto& checkCase = [&]() -> const auto& {
            if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(entry)>>) return *entry;
            else return entry;
        }();
        RunnableCase runnable{checkCase.name, [&checkCase, &context] { return checkCase.run(context); }};
        if constexpr (requires { checkCase.applies; }) {
            runnable.applies = checkCase.applies == nullptr || checkCase.applies();
        }
        if constexpr (requires { checkCase.gate; }) {
            runnable.gate = checkCase.gate;
            runnable.standalone = checkCase.standalone;
        }
        cases.push_back(std::move(runnable));
    }
    return cases;
}

// A checker's "check" command from its words to its exit status: parses
// them (the file named `pathName`; "--quick" where `takesQuick`) and runs the
// cases of `table` as runCheckCommand does, against one context they share,
// which `open(context, line)` fills in, loading the file, before any case
// runs; it answers the file it checks.
template <typename Context, typename CaseTable, typename Open>
int runCheckProgram(std::span<const std::string> arguments, std::string_view pathName, const CaseTable& table,
                    Open open, bool takesQuick = false) {
    const CheckCommandLine line = parseCheckCommandLine(arguments, pathName, takesQuick);
    Context context;
    const std::vector<RunnableCase> cases = runnableCases(table, context);
    return runCheckCommand(cases, line, [&] { return open(context, line); });
}

}  // namespace check_support
