// run() and connect_port() allocate nothing and take no lock: this program
// counts every heap call and mutex lock in the process, the dlopened
// plug-in's included (the executable's definitions come before the C
// library's for every library loaded later).

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <limits>

#include "lv2_plugin.h"

extern "C" {
// Replaces the heap functions and the mutex lock calls for the whole process with versions that
// count while a flag is set and then pass the call on. Heap calls go to glibc's own __libc_
// functions, mutex calls to the next definition found by dlsym. CountScope clears the counters and
// opens the counting window. One test requires zero counts across connect_port and run; the other
// requires at least one during instantiation, which shows that a zero is not due to hooks the
// plug-in bypasses.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// These are initialised at compile time, so the hooks can use them for allocations made before
// main starts.
std::atomic<bool> counting{false};
std::atomic<long> heapCalls{0};
std::atomic<long> locks{0};

// Runs inside malloc itself and so must not allocate. Relaxed order is enough, since only the
// totals matter.
void countHeapCall() {
    if (counting.load(std::memory_order_relaxed)) heapCalls.fetch_add(1, std::memory_order_relaxed);
}

using MutexLock = int (*)(pthread_mutex_t*);
// RTLD_NEXT looks past this program's own definition; an ordinary lookup would find the wrapper
// below, which would then call itself for ever.
MutexLock realMutexLock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
MutexLock realMutexTryLock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));

struct CountScope {
    CountScope() {
        heapCalls = 0;
        locks = 0;
        counting = true;
    }
    // Stops the counting but keeps the totals, so they can be read after the scope ends.
    ~CountScope() { counting = false; }
};

}  // namespace

extern "C" {
void* malloc(size_t size) {
    countHeapCall();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    countHeapCall();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    countHeapCall();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    countHeapCall();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    countHeapCall();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    countHeapCall();
    *result = __libc_memalign(alignment, size);
    // posix_memalign reports failure through its return value, so a null result becomes a nonzero
    // code.
    return *result != nullptr ? 0 : 12;
}
void free(void* pointer) {
    // Freeing null does nothing and is not counted as heap work.
    if (pointer != nullptr) countHeapCall();
    __libc_free(pointer);
}
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1, std::memory_order_relaxed);
    return realMutexLock(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1, std::memory_order_relaxed);
    return realMutexTryLock(mutex);
}
}

namespace tavelmorine::test {
namespace {

TEST(Lv2Realtime, RunAndConnectPortAllocateNothingAndLockNothing) {
    const auto input = testSignal(6000);
    Stereo output(6000);
    Lv2Instance instance;
    instance.activate();
    float asym = 0.5f;
    {
        CountScope scope;
        // Every length class the core treats differently: single frames,
        // short and long vector chunks, a NaN control.
        const float controls[] = {0.9f, 0.1f, std::numeric_limits<float>::quiet_NaN(), 1.5f};
        std::size_t start = 0;
        // The lengths add up to 5381, within the 6000 frames allocated before counting began.
        for (std::uint32_t length : {1u, 3u, 31u, 32u, 33u, 257u, 1024u, 4000u}) {
            instance.connect(kAsym, &asym);
            instance.connect(kInputLeft, const_cast<float*>(input.left.data() + start));
            instance.connect(kInputRight, const_cast<float*>(input.right.data() + start));
            instance.connect(kOutputLeft, output.left.data() + start);
            instance.connect(kOutputRight, output.right.data() + start);
            asym = controls[start % 4];
            instance.run(length);
            instance.run(0);
            start += length;
        }
    }
    // Checked outside the scope so that the test framework's own allocations are not counted.
    EXPECT_EQ(heapCalls.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

TEST(Lv2Realtime, TheCountersSeeThePluginsOwnAllocations) {
    // instantiate allocates the instance: proof the hooks reach the library.
    plugin();
    long seen = 0;
    {
        CountScope scope;
        Lv2Instance instance;
        // Read before the instance is destroyed, so the calls that free it cannot stand in for an
        // allocation.
        seen = heapCalls.load();
    }
    EXPECT_GE(seen, 1);
}

}  // namespace
}  // namespace tavelmorine::test
