#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace check_support {

// One case's verdict and the figures that back it, printed on one line.
struct CaseResult {
    bool passed = false;
    std::string figures;
};

// A named case as the runner sees it, whatever the checker.
struct RunnableCase {
    std::string_view name;
    std::function<CaseResult()> run;
    // False where the case means nothing for this build; it is not run.
    bool applies = true;
    // A case that finds the plug-in usable at all: when it fails, the cases
    // after it are left out, but for those marked standalone.
    bool gate = false;
    bool standalone = false;
};

// How long one case may run before its process is stopped and it fails.
inline constexpr double kDefaultCaseTimeLimitSeconds = 60.0;

// Throws command_line::UsageError for the first of `selected` that names
// none of the cases.
void requireKnownCases(std::span<const RunnableCase> cases, std::span<const std::string> selected);

// Runs the cases named in `selected` (all of them when it is empty) in the
// order listed, each timed and each in a process of its own (see
// case_process.h), one line each as it ends:
//   pass NAME: FIGURES (0.12 s)
//   FAIL NAME: FIGURES (0.12 s)
// A case that throws fails with "stopped: " and the reason; one whose
// process crashes, ends by itself or outlives `caseTimeLimitSeconds` fails
// with what ended it. Then the totals, "N passed, M failed". Answers the exit
// status: 0 when nothing failed.
int runCases(std::span<const RunnableCase> cases, std::span<const std::string> selected,
             double caseTimeLimitSeconds = kDefaultCaseTimeLimitSeconds);

}  // namespace check_support
