#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

// Sees the heap and lock calls made in this process. A thread marked as
// watched has its calls counted one by one (what a host's audio thread must
// never do inside a process callback); on Linux the whole process's
// allocations are counted too, and operator new can be made to fail.
//
// Linux: the program defines malloc, free, operator new/delete and the
// pthread locks itself and exports them, so every library loaded later (a
// dlopened plug-in included) binds to these first; link this library into
// the program. Windows: the import table of a loaded module is patched so
// that its heap and lock imports go through counting hooks; only that
// module's calls are seen.
namespace realtime_monitor {

struct Counts {
    std::uint64_t heapCalls = 0;      // every heap function called
    std::uint64_t allocations = 0;    // blocks handed out
    std::uint64_t releases = 0;       // blocks given back
    std::uint64_t locks = 0;          // mutex, critical section, SRW, wait and sleep calls
    const char* firstCall = nullptr;  // name of the first heap or lock function seen, or null
};

// False (with the reason) where this build cannot count, e.g. under a
// sanitizer that owns the allocator and the locks itself.
bool available(std::string& reason);

// The same without the reason: a checker's test of whether its monitor
// cases apply to this build.
inline bool available() {
    std::string reason;
    return available(reason);
}

// Windows: patches the import table of the module that holds the address
// (once per module) and answers how many imports are hooked in all. Elsewhere
// nothing is needed and it answers 0.
int attach(const void* addressInModule);

// Marks the calling thread as watched, or no longer.
void startWatching();
void stopWatching();

// The watched threads' calls since the last reset.
Counts counts();
void resetCounts();

// Watches the calling thread for the life of the scope.
class WatchedScope {
public:
    WatchedScope() { startWatching(); }
    ~WatchedScope() { stopWatching(); }
    WatchedScope(const WatchedScope&) = delete;
    WatchedScope& operator=(const WatchedScope&) = delete;
};

// Whether a zero can be trusted: on Linux an allocation this thread makes
// while watched must be counted. Windows sees the hooked module's imports
// only, so there it answers true and the count of hooked imports is the
// proof.
inline bool countsAreLive() {
#if defined(_WIN32)
    return true;
#else
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    resetCounts();
    void* block = nullptr;
    {
        WatchedScope watched;
        block = allocate(24);
    }
    std::free(block);
    const bool seen = counts().allocations == 1;
    resetCounts();
    return seen;
#endif
}

#if !defined(_WIN32)
// Every thread's allocations since the program started (with a sanitizer:
// operator new's only), and the blocks handed out and not given back.
std::uint64_t allocationsEver();
long liveAllocations();

// The n-th operator new from now (0 = the next) fails as if memory had run
// out (std::bad_alloc, or null from the nothrow forms); -1 never.
void failAllocationAfter(long allocations);
#endif

}  // namespace realtime_monitor
