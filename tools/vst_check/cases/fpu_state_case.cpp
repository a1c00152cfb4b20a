// fpu-state: every callback leaves MXCSR's control bits and the x87
// control word as it found them, at the default settings and with the
// host's own flush-to-zero and denormals-are-zero on.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "fpu_control.h"
#include "session.h"

namespace vsthost::check {

namespace {

CaseResult runFpuState(CheckContext& context) {
    resetAuditFigures();
    const check_support::FpuControl original = check_support::readFpuControl();
    exerciseEveryCallback(context.library, context.quick);
    // Hosts that run with FTZ and DAZ (FZ on ARM) on must find them still on.
    check_support::writeModeRegister(check_support::readModeRegister() | check_support::kFlushModes);
    exerciseEveryCallback(context.library, context.quick);
    check_support::restoreFpuControl(original);
    const AuditFigures audit = auditFigures();
    const std::string figures =
        figuresText(audit.calls, " calls (default and FTZ+DAZ host settings), ", audit.fpuChanges,
                    " changed the controls", check_support::firstNote(audit.firstFpuChange));
    return passIf(audit.fpuChanges == 0 && audit.calls > 0, figures);
}

}  // namespace

const CheckCase kFpuStateCase{
    "fpu-state", "MXCSR control bits and the x87 control word are the same before and after every callback",
    runFpuState};

}  // namespace vsthost::check
