#pragma once

// What the plug-in checkers' realtime cases share, for the checkers that
// link tavelmorine_realtime_monitor into their program (it must be the
// program's own, so this library does not link it): the block lengths they
// run, and their verdict from the heap and lock monitor: where the build
// cannot count, a pass that says why; otherwise no heap call and no lock
// call on the watched threads.

#include <cstdint>
#include <optional>
#include <string>

#include "case_runner.h"
#include "realtime_monitor.h"

namespace check_support {

// One frame, a few, either side of 32 and long blocks, in this order.
inline constexpr std::uint32_t kRealtimeBlockLengths[] = {1u, 3u, 31u, 32u, 33u, 257u, 1024u, 4000u};

// "not measured: REASON" where this build cannot count (a sanitizer owns
// the allocator and the locks); nothing where it can.
inline std::optional<CaseResult> realtimeNotMeasured() {
    std::string reason;
    if (realtime_monitor::available(reason)) return std::nullopt;
    return CaseResult{true, "not measured: " + reason};
}

// Passes where `counts` hold no heap call and no lock call:
// "CALLS: 0 heap calls, 0 lock calls" with " (first NAME)" where a call was
// seen, then `more`.
inline CaseResult realtimeVerdict(const realtime_monitor::Counts& counts, const std::string& calls,
                                  const std::string& more) {
    return {counts.heapCalls == 0 && counts.locks == 0,
            calls + ": " + std::to_string(counts.heapCalls) + " heap calls, " + std::to_string(counts.locks) +
                " lock calls" + (counts.firstCall ? std::string(" (first ") + counts.firstCall + ")" : "") + more};
}

}  // namespace check_support
