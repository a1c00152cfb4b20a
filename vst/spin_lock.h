#pragma once

#include <atomic>
#include <thread>

namespace tavelmorine {

// A lock for the few interface requests hosts may make from two threads at
// once (saving the state, renaming the program). It holds no memory and
// needs no set-up from a thread library, so taking it allocates nothing;
// the work under it is a copy of a few bytes, so waiting is short.
class SpinLock {
public:
    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() noexcept { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

}  // namespace tavelmorine
