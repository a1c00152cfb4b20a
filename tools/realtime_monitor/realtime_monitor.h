#pragma once

#include <cstdint>
#include <string>

namespace vsthost::check {

// Counts heap and lock calls that a plug-in makes while the calling thread
// is marked as inside a process callback. Linux: the host interposes the
// allocator and the pthread locks for everything it loads (dlopened
// plug-ins included). Windows: the plug-in module's import table is patched
// so that its heap, C-heap and lock imports go through counting hooks.
struct RealtimeCounts {
    std::uint64_t allocations = 0;  // malloc/free/new/delete/Heap*/...
    std::uint64_t locks = 0;        // mutex/critical section/SRW/wait calls
    const char* firstCall = nullptr; // name of the first function seen, or null
};

// False (with the reason) where the build cannot count, e.g. under a
// sanitizer that owns the allocator itself.
bool realtimeMonitorAvailable(std::string& reason);

// Windows: patches the import table of the module that holds address
// (once per module); answers how many imports are hooked. Linux: 0.
int attachRealtimeMonitor(const void* addressInPlugin);

// Marks the calling thread as inside (or out of) a process callback.
void enterAuditedCall();
void leaveAuditedCall();

RealtimeCounts realtimeCounts();
void resetRealtimeCounts();

}  // namespace vsthost::check
