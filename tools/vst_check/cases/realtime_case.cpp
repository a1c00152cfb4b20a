// realtime: no heap, lock or host call inside the process callbacks, over
// the whole processing grid.
#include <cstdlib>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "processing_grid.h"
#include "realtime_monitor.h"

namespace vsthost::check {

namespace {

// Attaches the monitor at the library's entry address, clears the monitor's counts and the audit's
// figures, runs the grid once and then reads both, so the result covers that run alone. Heap and
// lock calls come from the monitor, host calls made inside process from the audit.
CaseResult runRealtime(CheckContext& context) {
    const int hooked = realtime_monitor::attach(reinterpret_cast<const void*>(context.library->entry()));
    const bool live = realtime_monitor::countsAreLive();
    realtime_monitor::resetCounts();
    resetAuditFigures();
    const GridReport grid = runProcessingGrid(context.library, context.quick);
    const realtime_monitor::Counts counts = realtime_monitor::counts();
    const AuditFigures audit = auditFigures();
#if defined(_WIN32)
    const std::string monitor = std::to_string(hooked) + " imports hooked";
#else
    (void)hooked;
    const std::string monitor = live ? "live (interposed malloc/new/pthread)" : "NOT counting";
#endif
    const std::string figures =
        figuresText(grid.frames, " frames in ", grid.combinations, " combinations: ", counts.heapCalls, " heap calls, ",
                    counts.locks, " lock calls, ", audit.hostCallsInProcess, " host calls inside process",
                    check_support::firstNote(counts.firstCall), "; monitor ", monitor);
    // Zeros mean nothing if the monitor was not counting or no audio was processed, so live and a
    // positive frame count are required as well. The number of hooked imports is only reported.
    return passIf(
        live && counts.heapCalls == 0 && counts.locks == 0 && audit.hostCallsInProcess == 0 && grid.frames > 0,
        figures);
}

}  // namespace

// The last member is the function itself, not the result of calling it here.
const CheckCase kRealtimeCase{
    "realtime", "zero heap allocations, lock operations and host calls inside the process callbacks over the grid",
    runRealtime, realtime_monitor::available};

}  // namespace vsthost::check
