#pragma once

#include <functional>

#include "case_runner.h"

namespace check_support {

// Runs one case in a child process of its own, so that a plug-in that
// crashes, aborts, ends the process or never returns fails that case and
// nothing else: on Linux a fork of this process, on Windows this program
// started again for the one case (when settings.startsItselfForCases; the
// case runs here otherwise). The child hands its verdict back; a child that
// dies first, or is still running after the time limit (and is then
// stopped), fails with what ended it and the last call into the plug-in.
CaseResult runCaseInChild(const RunnableCase& checkCase, const RunSettings& settings);

// The case as it is, in this process: a case that throws fails with
// "stopped: " and the reason.
CaseResult runCaseHere(const std::function<CaseResult()>& run);

// A started child's side (Windows): no error boxes, a crash ends the
// process with the exception's code; the verdict goes to standard output.
void prepareCaseChild();
void sendVerdictToParent(const CaseResult& result);

}  // namespace check_support
