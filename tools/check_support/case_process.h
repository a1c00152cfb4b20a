#pragma once

#include <functional>

#include "case_runner.h"

namespace check_support {

// Runs one case in a child process of its own (fork), so that a plug-in
// that crashes, aborts, ends the process or never returns fails that case
// and nothing else. The child sends its verdict back through a pipe; a child
// that dies first, or is still running after `timeLimitSeconds` (and is then
// killed), fails with what ended it and the last call into the plug-in.
// Where the system has no fork (Windows) the case runs in this process.
CaseResult runCaseInChild(const std::function<CaseResult()>& run, double timeLimitSeconds);

// The case as it is, in this process: a case that throws fails with
// "stopped: " and the reason.
CaseResult runCaseHere(const std::function<CaseResult()>& run);

}  // namespace check_support
