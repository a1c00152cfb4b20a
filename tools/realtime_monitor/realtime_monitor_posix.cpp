// Linux: the program itself defines malloc, free, the global operator
// new/delete and the pthread lock functions. The program is linked with its
// symbols exported, so the dynamic linker binds every library loaded later
// (a dlopened plug-in included) to these definitions first. They count and
// forward to the C library.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cstdlib>
#include <new>

#include "monitor_counters.h"
#include "realtime_monitor.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers through these two macros.
#define REALTIME_MONITOR_SANITIZER_OWNS_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang answers through __has_feature instead. The test is nested because a preprocessor without
// __has_feature could not parse the call, even behind a defined() check on the same line.
#define REALTIME_MONITOR_SANITIZER_OWNS_ALLOCATOR 1
#endif
#endif

namespace realtime_monitor {

namespace {

// Local-exec TLS in the program: reading it never allocates.
thread_local bool watched = false;

// The whole process, every thread.
std::atomic<std::uint64_t> everAllocated{0};
// Blocks handed out minus blocks given back. Both totals are constant-initialised, so they are
// ready for heap calls made before any constructor has run.
std::atomic<long> live{0};
// How many more operator new calls succeed before one fails; a negative value means none is due to
// fail.
std::atomic<long> failCountdown{-1};

}  // namespace

// The flag belongs to the calling thread, so a thread can only switch watching on or off for
// itself, and several threads may be watched at once.
void startWatching() { watched = true; }
void stopWatching() { watched = false; }

// A reset here leaves everAllocated and live alone, since both are private to this file.
Counts counts() { return detail::snapshot(); }
void resetCounts() { detail::reset(); }

// There is no table to patch: symbol binding has already routed the calls here, so the address is
// ignored and no hooked imports are reported.
int attach(const void*) { return 0; }

#if defined(REALTIME_MONITOR_SANITIZER_OWNS_ALLOCATOR)
// Even when this answers false, the operator new and delete below still count and can still be
// made to fail, because they are defined in sanitizer builds too.
bool available(std::string& reason) {
    reason = "this program is built with a sanitizer, which owns malloc and the locks itself";
    return false;
}
#else
bool available(std::string&) { return true; }
#endif

std::uint64_t allocationsEver() { return everAllocated.load(); }
long liveAllocations() { return live.load(); }
// Only the operator new family consults this, on whichever thread gets there first; a plain malloc
// never fails because of it. With 2, two calls succeed and the third fails; with 0 the very next
// one fails; a negative value disarms it.
void failAllocationAfter(long allocations) { failCountdown = allocations; }

namespace detail {

// Every heap call of the process passes here once.
void noteProcessHeapCall(const char* name, bool handedOut, bool gaveBack) {
    // A call may set neither flag, as free(null), a failed malloc or a realloc that resizes a
    // block do. The process totals then stay as they are, but a watched thread still reports the
    // call.
    if (handedOut) {
        // Relaxed order is enough, because no other data is published through these totals.
        everAllocated.fetch_add(1, std::memory_order_relaxed);
        live.fetch_add(1, std::memory_order_relaxed);
    }
    if (gaveBack) live.fetch_sub(1, std::memory_order_relaxed);
    if (watched) noteHeapCall(name, handedOut, gaveBack);
}

void noteProcessLockCall(const char* name) {
    if (watched) noteLockCall(name);
}

// True when this operator new is the one chosen to fail.
bool injectedFailure() {
    // Takes one step of the countdown atomically, so threads racing through operator new each see
    // a different value and exactly one of them sees 0. After failAllocationAfter(1) the first
    // call reads 1 and stores 0, the second reads 0, stores -1 and fails, and later calls read -1
    // and leave it there.
    long countdown = failCountdown.load();
    // A failed exchange reloads countdown, so the loop retries with the current value. On success
    // countdown keeps the value from before the decrement, which the return tests.
    while (countdown >= 0 && !failCountdown.compare_exchange_weak(countdown, countdown - 1)) {
    }
    return countdown == 0;
}

}  // namespace detail

}  // namespace realtime_monitor

using realtime_monitor::detail::injectedFailure;
using realtime_monitor::detail::noteProcessHeapCall;
using realtime_monitor::detail::noteProcessLockCall;

#if defined(REALTIME_MONITOR_SANITIZER_OWNS_ALLOCATOR)
// The sanitizer keeps malloc and the locks; operator new and delete are
// still ours, on top of its malloc.
namespace {
void* rawAllocate(std::size_t size) { return std::malloc(size); }
void* rawAllocateAligned(std::size_t alignment, std::size_t size) {
    void* block = nullptr;
    // posix_memalign reports failure by its return code, while the callers expect null.
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}
void rawRelease(void* block) { std::free(block); }
}  // namespace
#else
extern "C" {
// The C library's own entry points to its allocator. Calling malloc from these definitions would
// recurse, and finding the original with dlsym could itself allocate before the original is known.
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
void* rawAllocate(std::size_t size) { return __libc_malloc(size); }
void* rawAllocateAligned(std::size_t alignment, std::size_t size) { return __libc_memalign(alignment, size); }
void rawRelease(void* block) { __libc_free(block); }

// The next definition of a lock function (the C library's), found once.
template <typename Function>
Function nextDefinition(Function& cache, const char* name) {
    // RTLD_NEXT starts the search after this program, so it skips the definition below that is
    // asking; calling the function by its plain name would recurse. Each caller passes its own
    // static pointer as the cache, so the lookup is not repeated on later calls.
    if (cache == nullptr) cache = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return cache;
}
}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    // The call goes first because only its result tells whether a block was handed out.
    void* block = __libc_malloc(size);
    noteProcessHeapCall("malloc", block != nullptr, false);
    return block;
}
void free(void* block) {
    // Freeing null is still a heap call, but gives nothing back, so live does not drop.
    noteProcessHeapCall("free", false, block != nullptr);
    __libc_free(block);
}
void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    noteProcessHeapCall("calloc", block != nullptr, false);
    return block;
}
void* realloc(void* block, std::size_t size) {
    // Resizing a block counts as neither, even if it moves: one block went in and one came out, so
    // live must not change. A failed resize also counts as neither, since the old block stays
    // allocated.
    void* result = __libc_realloc(block, size);
    // realloc(null, n) hands out a block; realloc(block, 0) gives it back.
    noteProcessHeapCall("realloc", block == nullptr && result != nullptr, block != nullptr && size == 0);
    return result;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    // This and the two functions below draw from the same C library heap as malloc, so the free
    // above releases their blocks too.
    void* block = __libc_memalign(alignment, size);
    noteProcessHeapCall("aligned_alloc", block != nullptr, false);
    return block;
}
void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    noteProcessHeapCall("memalign", block != nullptr, false);
    return block;
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    noteProcessHeapCall("posix_memalign", block != nullptr, false);
    // The error is returned rather than left to errno, and *result is not touched on failure.
    if (block == nullptr) return 12;  // ENOMEM
    *result = block;
    return 0;
}

// Found before main, so no lock taken later waits on the lookup.
int (*nextMutexLock)(pthread_mutex_t*) = nullptr;
// The dynamic loader runs this when it initialises the program, ahead of main.
__attribute__((constructor)) static void findNextMutexLock() {
    nextMutexLock = reinterpret_cast<int (*)(pthread_mutex_t*)>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    // Noted before the call, as in the other lock functions here, so a wait is counted when it
    // starts and whatever its outcome.
    noteProcessLockCall("pthread_mutex_lock");
    // Another constructor may take a mutex before findNextMutexLock has had its turn; the lookup
    // then happens here.
    if (nextMutexLock == nullptr) findNextMutexLock();
    return nextMutexLock(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    static int (*next)(pthread_mutex_t*) = nullptr;
    // An attempt that finds the mutex busy counts like one that gets it.
    noteProcessLockCall("pthread_mutex_trylock");
    return nextDefinition(next, "pthread_mutex_trylock")(mutex);
}
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until) {
    static int (*next)(pthread_mutex_t*, const struct timespec*) = nullptr;
    noteProcessLockCall("pthread_mutex_timedlock");
    return nextDefinition(next, "pthread_mutex_timedlock")(mutex, until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    static int (*next)(pthread_rwlock_t*) = nullptr;
    noteProcessLockCall("pthread_rwlock_rdlock");
    return nextDefinition(next, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    static int (*next)(pthread_rwlock_t*) = nullptr;
    noteProcessLockCall("pthread_rwlock_wrlock");
    return nextDefinition(next, "pthread_rwlock_wrlock")(lock);
}
int pthread_spin_lock(pthread_spinlock_t* lock) {
    static int (*next)(pthread_spinlock_t*) = nullptr;
    noteProcessLockCall("pthread_spin_lock");
    return nextDefinition(next, "pthread_spin_lock")(lock);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    static int (*next)(pthread_cond_t*, pthread_mutex_t*) = nullptr;
    // A condition wait counts as a lock call because it can block, and it takes the mutex again
    // before it returns.
    noteProcessLockCall("pthread_cond_wait");
    return nextDefinition(next, "pthread_cond_wait")(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until) {
    static int (*next)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*) = nullptr;
    noteProcessLockCall("pthread_cond_timedwait");
    return nextDefinition(next, "pthread_cond_timedwait")(condition, mutex, until);
}
int sem_wait(sem_t* semaphore) {
    static int (*next)(sem_t*) = nullptr;
    noteProcessLockCall("sem_wait");
    return nextDefinition(next, "sem_wait")(semaphore);
}

}  // extern "C"
#endif  // REALTIME_MONITOR_SANITIZER_OWNS_ALLOCATOR

// The global allocation functions count once here and go straight to the
// allocator underneath, so a new is not counted a second time as a malloc.
namespace {

void* countedNew(std::size_t size, const char* name, bool throws) {
    // A size of 0 is raised to 1 because operator new must return a non-null pointer, and the
    // allocator may answer a request for 0 bytes with null, which would look like a failure here.
    // An injected failure never reaches the allocator.
    void* block = injectedFailure() ? nullptr : rawAllocate(size != 0 ? size : 1);
    // Counted before the throw, so a failed new is still reported as a call that handed out
    // nothing.
    noteProcessHeapCall(name, block != nullptr, false);
    // The nothrow forms pass false: they are noexcept, so an exception leaving them would end the
    // program.
    if (block == nullptr && throws) throw std::bad_alloc();
    return block;
}

void* countedAlignedNew(std::size_t size, std::align_val_t alignment, const char* name, bool throws) {
    void* block =
        injectedFailure() ? nullptr : rawAllocateAligned(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
    noteProcessHeapCall(name, block != nullptr, false);
    if (block == nullptr && throws) throw std::bad_alloc();
    return block;
}

void countedDelete(void* block, const char* name) {
    // The null test comes before the release, and deleting null counts as a call that gives
    // nothing back.
    noteProcessHeapCall(name, false, block != nullptr);
    rawRelease(block);
}

}  // namespace

// The forms of new and delete are replaced together, so a block counted when handed out is also
// counted when given back.
void* operator new(std::size_t size) { return countedNew(size, "operator new", true); }
void* operator new[](std::size_t size) { return countedNew(size, "operator new[]", true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedNew(size, "operator new", false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedNew(size, "operator new[]", false);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment, "operator new", true);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment, "operator new[]", true);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return countedAlignedNew(size, alignment, "operator new", false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return countedAlignedNew(size, alignment, "operator new[]", false);
}
void operator delete(void* block) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block) noexcept { countedDelete(block, "operator delete[]"); }
// The size and alignment arguments are dropped here and below, because the underlying free needs
// only the pointer, for aligned blocks as well.
void operator delete(void* block, std::size_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::size_t) noexcept { countedDelete(block, "operator delete[]"); }
void operator delete(void* block, std::align_val_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::align_val_t) noexcept { countedDelete(block, "operator delete[]"); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    countedDelete(block, "operator delete[]");
}
// The language calls the nothrow deletes when a constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { countedDelete(block, "operator delete[]"); }

#endif  // !_WIN32
