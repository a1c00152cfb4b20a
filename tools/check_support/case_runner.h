#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace check_support {

// One case's verdict and the figures that back it, printed on one line.
struct CaseResult {
    bool passed = false;
    std::string figures;
};

// Passed when `condition` holds, failed otherwise.
inline CaseResult passIf(bool condition, std::string figures) { return CaseResult{condition, std::move(figures)}; }

// The end of figures that name the first thing that went wrong:
// "; first: " and its words, or nothing when there is none (an empty text,
// a null name).
inline std::string firstNote(const std::string& first) { return first.empty() ? std::string() : "; first: " + first; }
inline std::string firstNote(const char* first) {
    return first == nullptr ? std::string() : std::string("; first: ") + first;
}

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

struct RunSettings {
    double caseTimeLimitSeconds = kDefaultCaseTimeLimitSeconds;
    // Where the system has no fork (Windows), a case's process is this
    // program started again with "--run-case NAME" added to its command
    // line, which it must answer with answerCaseForParent. Programs that do
    // not answer it run their cases in their own process there.
    bool startsItselfForCases = false;
};

// Throws command_line::UsageError for the first of `selected` that names
// none of the cases.
void requireKnownCases(std::span<const RunnableCase> cases, std::span<const std::string> selected);

// Runs the cases named in `selected` (all of them when it is empty) but
// those named in `skipped`, in the order listed, each timed and each in a process of its own (see
// case_process.h), one line each as it ends:
//   pass NAME: FIGURES (0.12 s)
//   FAIL NAME: FIGURES (0.12 s)
// A case that throws fails with "stopped: " and the reason; one whose
// process crashes, ends by itself or outlives `caseTimeLimitSeconds` fails
// with what ended it. Then the totals, "N passed, M failed". Answers the exit
// status: 0 when nothing failed.
int runCases(std::span<const RunnableCase> cases, std::span<const std::string> selected,
             std::span<const std::string> skipped = {}, const RunSettings& settings = {});

// The started program's side of "--run-case NAME": runs that one case here
// and hands its verdict to the runner that started it. Answers the exit
// status.
int answerCaseForParent(std::span<const RunnableCase> cases, std::string_view name);

}  // namespace check_support
