// realtime: no heap, lock or host call inside the process callbacks, over
// the whole processing grid.
#include <cstdio>
#include <cstdlib>

#include "audited_effect.h"
#include "check_case.h"
#include "processing_grid.h"
#include "realtime_monitor.h"

namespace vsthost::check {

namespace {

bool monitorAvailable() {
    std::string reason;
    return realtimeMonitorAvailable(reason);
}

// Proves the counters are live before trusting a zero: on Linux the host's
// own allocation inside a marked call must be seen.
bool monitorSeesHostAllocation() {
#if defined(_WIN32)
    return true;  // the hooks sit in the plug-in's imports only; see hooked imports
#else
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    resetRealtimeCounts();
    enterAuditedCall();
    void* block = allocate(24);
    leaveAuditedCall();
    std::free(block);
    const bool seen = realtimeCounts().allocations == 1;
    resetRealtimeCounts();
    return seen;
#endif
}

CaseResult runRealtime(CheckContext& context) {
    const int hooked = attachRealtimeMonitor(reinterpret_cast<const void*>(context.library->entry()));
    const bool live = monitorSeesHostAllocation();
    resetRealtimeCounts();
    resetCallAudit();
    const GridReport grid = runProcessingGrid(*context.library, context.quick);
    const RealtimeCounts counts = realtimeCounts();
    const CallAudit audit = callAudit();
    char figures[400];
    std::snprintf(figures, sizeof figures,
                  "%llu frames in %llu combinations: %llu heap calls, %llu lock calls, %llu host calls inside "
                  "process%s%s; monitor %s",
                  static_cast<unsigned long long>(grid.frames), static_cast<unsigned long long>(grid.combinations),
                  static_cast<unsigned long long>(counts.allocations), static_cast<unsigned long long>(counts.locks),
                  static_cast<unsigned long long>(audit.hostCallsInProcess), counts.firstCall ? "; first: " : "",
                  counts.firstCall ? counts.firstCall : "",
#if defined(_WIN32)
                  (std::to_string(hooked) + " imports hooked").c_str()
#else
                  (void(hooked), live ? "live (interposed malloc/new/pthread)" : "NOT counting")
#endif
    );
    return passIf(live && counts.allocations == 0 && counts.locks == 0 && audit.hostCallsInProcess == 0 &&
                      grid.frames > 0,
                  figures);
}

const CaseRegistration registration{CheckCase{
    "realtime", "zero heap allocations, lock operations and host calls inside the process callbacks over the grid",
    runRealtime, monitorAvailable}};

}  // namespace

}  // namespace vsthost::check
