#pragma once

#include <cstdint>
#include <string>

#include "audit_hook.h"

namespace vsthost::check {

// What the audit saw across all calls since the last reset.
struct AuditFigures {
    std::uint64_t calls = 0;            // calls into the plug-in
    std::uint64_t fpuChanges = 0;       // calls after which the control settings differed
    std::string firstFpuChange;         // which call, and what changed
    std::uint64_t stackMismatches = 0;  // calls after which the stack pointer moved
    std::string firstStackMismatch;
    std::uint64_t hostCallDepthMismatches = 0;  // host-callback calls that arrived unbalanced
    std::uint64_t hostCallsInProcess = 0;       // host callback calls made from a process callback
    std::uint64_t hostCalls = 0;                // host callback calls overall
};

AuditFigures auditFigures();
void resetAuditFigures();

// The checker's audit hook, for PluginInstance: every call into the plug-in
// has the floating-point control settings compared before and after (and
// put back after a change, so one fault is reported once); on 32-bit
// Windows it goes through the stack-checking thunk; the process callbacks
// are watched by the real-time monitor. The plug-in gets a host callback
// that counts its calls.
AuditHook& checkerAudit();

// While one lives, the real-time monitor watches every call into the
// plug-in, not only the process callbacks: what the plug-in itself
// allocates and frees, and nothing of the checker's own.
class WatchEveryCall {
public:
    WatchEveryCall();
    ~WatchEveryCall();
    WatchEveryCall(const WatchEveryCall&) = delete;
    WatchEveryCall& operator=(const WatchEveryCall&) = delete;
};

}  // namespace vsthost::check
