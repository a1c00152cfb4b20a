#pragma once

#include <atomic>
#include <cstdint>

#include "realtime_monitor.h"

namespace realtime_monitor::detail {

// Shared by the platform hooks: plain atomics, nothing that allocates.
inline std::atomic<std::uint64_t> heapCalls{0};
inline std::atomic<std::uint64_t> allocations{0};
inline std::atomic<std::uint64_t> releases{0};
inline std::atomic<std::uint64_t> locks{0};
inline std::atomic<const char*> firstCall{nullptr};

inline void noteFirst(const char* name) {
    const char* none = nullptr;
    firstCall.compare_exchange_strong(none, name, std::memory_order_relaxed);
}

// One heap call by a watched thread: whether it handed out a block, gave
// one back, or neither (a failed or resizing call).
inline void noteHeapCall(const char* name, bool handedOut, bool gaveBack) {
    heapCalls.fetch_add(1, std::memory_order_relaxed);
    if (handedOut) allocations.fetch_add(1, std::memory_order_relaxed);
    if (gaveBack) releases.fetch_add(1, std::memory_order_relaxed);
    noteFirst(name);
}

inline void noteLockCall(const char* name) {
    locks.fetch_add(1, std::memory_order_relaxed);
    noteFirst(name);
}

inline Counts snapshot() {
    return Counts{heapCalls.load(), allocations.load(), releases.load(), locks.load(), firstCall.load()};
}

inline void reset() {
    heapCalls = 0;
    allocations = 0;
    releases = 0;
    locks = 0;
    firstCall = nullptr;
}

}  // namespace realtime_monitor::detail
