// Linux: the host program itself defines malloc, free, the global operator
// new/delete and the pthread lock functions. The program is linked with
// its symbols exported, so the dynamic linker binds every library loaded
// later (a dlopened plug-in included) to these definitions first. Outside a
// marked process callback they only forward to the C library.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cstdlib>
#include <new>

#include "realtime_monitor.h"
#include "realtime_monitor_counters.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VSTHOST_SANITIZER_OWNS_ALLOCATOR 1
#endif

namespace vsthost::check {

namespace {

// Local-exec TLS in the program: reading it never allocates.
thread_local bool insideAuditedCall = false;

}  // namespace

void enterAuditedCall() { insideAuditedCall = true; }
void leaveAuditedCall() { insideAuditedCall = false; }

RealtimeCounts realtimeCounts() {
    return RealtimeCounts{detail::allocationCalls.load(), detail::lockCalls.load(), detail::firstCall.load()};
}

void resetRealtimeCounts() {
    detail::allocationCalls = 0;
    detail::lockCalls = 0;
    detail::firstCall = nullptr;
}

int attachRealtimeMonitor(const void*) { return 0; }

#if defined(VSTHOST_SANITIZER_OWNS_ALLOCATOR)
bool realtimeMonitorAvailable(std::string& reason) {
    reason = "this host is built with a sanitizer, which owns malloc and the locks itself";
    return false;
}
#else
bool realtimeMonitorAvailable(std::string&) { return true; }
#endif

}  // namespace vsthost::check

#if !defined(VSTHOST_SANITIZER_OWNS_ALLOCATOR)

using vsthost::check::insideAuditedCall;
using vsthost::check::detail::allocationCalls;
using vsthost::check::detail::lockCalls;
using vsthost::check::detail::noteCall;

extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

inline void noteAllocation(const char* name) {
    if (insideAuditedCall) noteCall(allocationCalls, name);
}
inline void noteLock(const char* name) {
    if (insideAuditedCall) noteCall(lockCalls, name);
}

// The next definition of a lock function (the C library's), found once.
template <typename Function>
Function nextDefinition(Function& cache, const char* name) {
    if (cache == nullptr) cache = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return cache;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    noteAllocation("malloc");
    return __libc_malloc(size);
}
void free(void* block) {
    noteAllocation("free");
    __libc_free(block);
}
void* calloc(std::size_t count, std::size_t size) {
    noteAllocation("calloc");
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    noteAllocation("realloc");
    return __libc_realloc(block, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation("aligned_alloc");
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation("memalign");
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    noteAllocation("posix_memalign");
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return 12;  // ENOMEM
    *result = block;
    return 0;
}

// Found before main, so no lock taken later waits on the lookup.
int (*nextMutexLock)(pthread_mutex_t*) = nullptr;
__attribute__((constructor)) static void findNextMutexLock() {
    nextMutexLock = reinterpret_cast<int (*)(pthread_mutex_t*)>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    noteLock("pthread_mutex_lock");
    if (nextMutexLock == nullptr) findNextMutexLock();
    return nextMutexLock(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    static int (*next)(pthread_mutex_t*) = nullptr;
    noteLock("pthread_mutex_trylock");
    return nextDefinition(next, "pthread_mutex_trylock")(mutex);
}
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until) {
    static int (*next)(pthread_mutex_t*, const struct timespec*) = nullptr;
    noteLock("pthread_mutex_timedlock");
    return nextDefinition(next, "pthread_mutex_timedlock")(mutex, until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    static int (*next)(pthread_rwlock_t*) = nullptr;
    noteLock("pthread_rwlock_rdlock");
    return nextDefinition(next, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    static int (*next)(pthread_rwlock_t*) = nullptr;
    noteLock("pthread_rwlock_wrlock");
    return nextDefinition(next, "pthread_rwlock_wrlock")(lock);
}
int pthread_spin_lock(pthread_spinlock_t* lock) {
    static int (*next)(pthread_spinlock_t*) = nullptr;
    noteLock("pthread_spin_lock");
    return nextDefinition(next, "pthread_spin_lock")(lock);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    static int (*next)(pthread_cond_t*, pthread_mutex_t*) = nullptr;
    noteLock("pthread_cond_wait");
    return nextDefinition(next, "pthread_cond_wait")(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until) {
    static int (*next)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*) = nullptr;
    noteLock("pthread_cond_timedwait");
    return nextDefinition(next, "pthread_cond_timedwait")(condition, mutex, until);
}
int sem_wait(sem_t* semaphore) {
    static int (*next)(sem_t*) = nullptr;
    noteLock("sem_wait");
    return nextDefinition(next, "sem_wait")(semaphore);
}

}  // extern "C"

// The global allocation functions count once here and go straight to the
// C library, so a new is not counted a second time as a malloc.
namespace {
void* countedNew(std::size_t size, const char* name) {
    noteAllocation(name);
    void* block = __libc_malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* countedAlignedNew(std::size_t size, std::align_val_t alignment, const char* name) {
    noteAllocation(name);
    void* block = __libc_memalign(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void countedDelete(void* block, const char* name) {
    noteAllocation(name);
    __libc_free(block);
}
}  // namespace

void* operator new(std::size_t size) { return countedNew(size, "operator new"); }
void* operator new[](std::size_t size) { return countedNew(size, "operator new[]"); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation("operator new");
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation("operator new[]");
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment, "operator new");
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment, "operator new[]");
}
void operator delete(void* block) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block) noexcept { countedDelete(block, "operator delete[]"); }
void operator delete(void* block, std::size_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::size_t) noexcept { countedDelete(block, "operator delete[]"); }
void operator delete(void* block, std::align_val_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::align_val_t) noexcept { countedDelete(block, "operator delete[]"); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { countedDelete(block, "operator delete"); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    countedDelete(block, "operator delete[]");
}

#endif  // !VSTHOST_SANITIZER_OWNS_ALLOCATOR
#endif  // !_WIN32
