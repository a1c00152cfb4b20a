/*
 * Chooses which cases run, passes them one at a time to runCaseInChild, prints a line for each and
 * turns the failures into an exit status. The order of the list matters, since a failed gate case
 * drops later ones. answerCaseForParent is the started child's end: it runs one case in place and
 * sends the verdict back instead of printing it.
 */
#include "case_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "case_process.h"
#include "command_error.h"
#include "last_call.h"

namespace check_support {

void requireKnownCases(std::span<const RunnableCase> cases, std::span<const std::string> selected) {
    for (const std::string& name : selected) {
        if (std::none_of(cases.begin(), cases.end(), [&](const RunnableCase& c) { return c.name == name; })) {
            throw tavelmorine::command_line::UsageError("there is no case named '" + name + "'");
        }
    }
}

int runCases(std::span<const RunnableCase> cases, std::span<const std::string> selected,
             std::span<const std::string> skipped, const RunSettings& settings) {
    const auto named = [](std::span<const std::string> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    int passed = 0;
    int failed = 0;
    bool gateFailed = false;
    for (const RunnableCase& checkCase : cases) {
        if (!selected.empty() && !named(selected, checkCase.name)) continue;
        if (named(skipped, checkCase.name)) continue;
        // A case left out by these tests counts as neither passed nor failed, so a run in which no
        // case is left still answers 0.
        if (!checkCase.applies) continue;
        if (gateFailed && !checkCase.standalone) continue;
        const auto started = std::chrono::steady_clock::now();
        CaseResult result = runCaseInChild(checkCase, settings);
        if (checkCase.gate && !result.passed) {
            // Stays set for the rest of the run; cases that ran before the gate keep their
            // results.
            gateFailed = true;
            result.figures += "; the cases that need a usable effect are left out";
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

int answerCaseForParent(std::span<const RunnableCase> cases, std::string_view name) {
    for (const RunnableCase& checkCase : cases) {
        if (checkCase.name == name) {
            prepareCaseChild();
            useParentsLastCall();
            // Runs the case here, since runCaseInChild would start yet another process. The status
            // is 0 even for a failed case because the verdict carries the failure.
            sendVerdictToParent(runCaseHere(checkCase.run));
            return 0;
        }
    }
    throw tavelmorine::command_line::UsageError("there is no case named '" + std::string(name) + "'");
}

}  // namespace check_support
