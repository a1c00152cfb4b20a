// calling-convention (32-bit Windows): the stack pointer is the same before
// and after every call into the plug-in, and every call of the host
// callback from one call site arrives at the same stack depth. Wine runs a
// mismatched convention without crashing, so only this finds it.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "session.h"
#include "stack_check.h"

namespace vsthost::check {

namespace {

bool onThirtyTwoBitWindows() { return kStackCheckAvailable; }

CaseResult runCallingConvention(CheckContext& context) {
    resetAuditFigures();
    exerciseEveryCallback(context.library, context.quick);
    exerciseEveryCallback(context.library, context.quick);
    const AuditFigures audit = auditFigures();
    const std::string figures =
        figuresText(audit.calls, " calls into the plug-in, ", audit.stackMismatches, " moved the stack; ",
                    audit.hostCalls, " host callback calls, ", audit.hostCallDepthMismatches, " arrived unbalanced",
                    check_support::firstNote(audit.firstStackMismatch));
    return passIf(
        audit.stackMismatches == 0 && audit.hostCallDepthMismatches == 0 && audit.calls > 0 && audit.hostCalls > 0,
        figures);
}

}  // namespace

const CheckCase kCallingConventionCase{
    "calling-convention", "cdecl both ways: the stack pointer is balanced around every call (32-bit Windows)",
    runCallingConvention, onThirtyTwoBitWindows};

}  // namespace vsthost::check
