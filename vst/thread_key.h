#pragma once

#include <cstdint>

#if defined(_WIN32)
// The calling thread's id from the system itself: the thread library's own
// record of a thread it did not start would be allocated on first use.
extern "C" __declspec(dllimport) unsigned long __stdcall GetCurrentThreadId();
#else
#include <pthread.h>
#endif

namespace tavelmorine {

// A number that tells the calling thread from every other running thread;
// taking it allocates nothing.
inline std::uintptr_t currentThreadKey() noexcept {
#if defined(_WIN32)
    return static_cast<std::uintptr_t>(GetCurrentThreadId());
#else
    return static_cast<std::uintptr_t>(pthread_self());
#endif
}

}  // namespace tavelmorine
