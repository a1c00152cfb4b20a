#pragma once

#include <atomic>
#include <cstdint>

namespace vsthost::check::detail {

// Shared by the platform hooks: plain atomics, nothing that allocates.
inline std::atomic<std::uint64_t> allocationCalls{0};
inline std::atomic<std::uint64_t> lockCalls{0};
inline std::atomic<const char*> firstCall{nullptr};

inline void noteCall(std::atomic<std::uint64_t>& counter, const char* name) {
    counter.fetch_add(1, std::memory_order_relaxed);
    const char* none = nullptr;
    firstCall.compare_exchange_strong(none, name, std::memory_order_relaxed);
}

}  // namespace vsthost::check::detail
