// fpu-state: every call leaves MXCSR's control bits and the x87 control
// word as it found them, at the default settings and with the host's own
// flush-to-zero and denormals-are-zero on.
#include <cstdio>
#include <memory>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"
#include "fpu_control.h"

namespace auhost::check {

namespace {

// Wraps each call on a unit in a reading of the floating-point controls before and after, and
// fails if a pair differs. The sequence from open to close runs twice, first with the host's flush
// modes off, then with them on, so a unit that sets or clears those modes without putting them
// back shows in one of the passes. The thread's original controls are put back at the end.
CaseResult runFpuState(CheckContext& context) {
    const check_support::FpuControl original = check_support::readFpuControl();
    int calls = 0;
    int changed = 0;
    std::string first;
    // Takes the call as a lambda so that nothing but the call itself runs between the two
    // readings.
    auto watch = [&](const char* what, auto&& call) {
        const check_support::FpuControl before = check_support::readFpuControl();
        call();
        const check_support::FpuControl after = check_support::readFpuControl();
        ++calls;
        if (!(before == after)) {
            ++changed;
            if (first.empty()) first = std::string(what) + ": " + check_support::describeFpuChange(before, after);
            // Puts the controls back after a change, so that one faulty call is counted once and
            // the following calls start from the intended host setting.
            check_support::restoreFpuControl(before);
        }
    };
    for (std::uint64_t hostModes : {std::uint64_t{0}, check_support::kFlushModes}) {
        // Clears both flush bits before adding this pass's setting and keeps the other bits of the
        // register as they are.
        check_support::writeModeRegister((check_support::readModeRegister() & ~check_support::kFlushModes) | hostModes);
        std::unique_ptr<DrivenUnit> driven;
        // The unit is created inside the watched call, so that opening is measured too; the
        // pointer lives outside because the later calls need it.
        watch("open", [&] { driven = std::make_unique<DrivenUnit>(*context.component); });
        watch("initialize", [&] { driven->start(1024); });
        watch("set parameter", [&] { driven->unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, 0.9f); });
        // The slices stay within the 1024 frames given to start; 137 adds a length that is no
        // power of two.
        for (UInt32 slice : {512u, 64u, 137u}) watch("render", [&] { driven->render(slice); });
        watch("reset", [&] { driven->unit().reset(); });
        watch("bypass", [&] { driven->unit().setBypass(true); });
        watch("bypassed render", [&] { driven->render(256); });
        watch("uninitialize", [&] { driven->unit().uninitialize(); });
        // This resets the pointer and so destroys the unit, unlike the unit's own reset call
        // above. It is the last of 11 calls in a pass, 22 in all.
        watch("close", [&] { driven.reset(); });
    }
    // Needed because the second pass leaves the flush modes on for this thread, where they would
    // affect later arithmetic.
    check_support::restoreFpuControl(original);
    char figures[400];
    std::snprintf(figures, sizeof figures, "%d calls (default and FTZ+DAZ host settings), %d changed the controls%s",
                  calls, changed, check_support::firstNote(first).c_str());
    return passIf(changed == 0, figures);
}

}  // namespace

const CheckCase kFpuStateCase{"fpu-state", "MXCSR control bits and the x87 control word survive every call",
                              runFpuState};

}  // namespace auhost::check
