// Counts every heap allocation and mutex lock in this process, the loaded
// plug-in's included (the executable's definitions take precedence over the
// C library's), to show the process callbacks use neither.

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

#include "core_reference.h"
#include "plugin_instance.h"

extern "C" {
// glibc's own allocator entry points. The replacements below must forward to these, since calling
// malloc from malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// Process-wide and atomic because the hooks run on whichever thread allocates or locks. Their
// constant initial values let the hooks run before this file's dynamic initialisation.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};
std::atomic<long> locks{0};

void countAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

using MutexLock = int (*)(pthread_mutex_t*);
// RTLD_NEXT skips this executable's own pthread_mutex_lock and finds the next one, so the hook
// does not call itself.
MutexLock realMutexLock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));

// Counting starts only after the counters are cleared, and the destructor stops it without
// clearing, so results can be read after the scope. Scopes must not be nested: an inner one would
// reset the counts and switch counting off early.
struct CountScope {
    CountScope() {
        allocations = 0;
        releases = 0;
        locks = 0;
        counting = true;
    }
    ~CountScope() { counting = false; }
};

}  // namespace

extern "C" {
void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    countAllocation();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
// Reports failure through its return value, unlike the other allocators, which return null.
int posix_memalign(void** result, size_t alignment, size_t size) {
    countAllocation();
    *result = __libc_memalign(alignment, size);
    return *result != nullptr ? 0 : 12;
}
void free(void* pointer) {
    // Freeing null releases nothing; counting it would upset the balance of allocations and
    // releases.
    if (pointer != nullptr && counting.load(std::memory_order_relaxed)) releases.fetch_add(1);
    __libc_free(pointer);
}
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1, std::memory_order_relaxed);
    return realMutexLock(mutex);
}
}

namespace tavelmorine::test {
namespace {

// Loaded once and kept by the static pointer, so closing an instance never unloads the library.
std::shared_ptr<vsthost::PluginLibrary> plugin() {
    static const auto library = std::make_shared<vsthost::PluginLibrary>(TAVELMORINE_SO_PATH);
    return library;
}

template <typename Sample>
void processCallsAllocateNothing() {
    // Everything that allocates for the test itself is set up before the scope opens.
    vsthost::PluginInstance instance(plugin());
    instance.resume(44100.0f, 250);
    const auto input = testSignal<Sample>(3000);
    vsthost::StereoSignal<Sample> output;
    output.resize(input.frames());
    {
        CountScope scope;
        instance.processBlocks(input, output, 250, kAutomation);
        // 3000 frames make 12 whole blocks of 250, but 428 blocks of 7 with 4 frames over.
        instance.processBlocks(input, output, 7, kAutomation);
    }
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(releases.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    // The hook does see the plug-in's own allocations: a save makes one.
    {
        // This scope clears the counters, so the checks above must come before it.
        CountScope scope;
        instance.getChunk(false);
    }
    EXPECT_GE(allocations.load(), 1);
}

TEST(PluginAllocations, FloatProcessingAllocatesNothingAndLocksNothing) { processCallsAllocateNothing<float>(); }
TEST(PluginAllocations, DoubleProcessingAllocatesNothingAndLocksNothing) { processCallsAllocateNothing<double>(); }

TEST(PluginAllocations, SavingOftenKeepsChunkMemoryBoundedAndCloseFreesAll) {
    auto library = plugin();
    long mostAlive = 0;
    long aliveBeforeSaves = 0;
    {
        // The scope encloses the instance's whole life, so what it allocates on opening and frees
        // on closing both count.
        CountScope scope;
        {
            vsthost::PluginInstance instance(library);
            aliveBeforeSaves = allocations.load() - releases.load();
            void* data = nullptr;
            for (int i = 0; i < 10000; ++i) {
                instance.dispatch(effGetChunk, i % 2, 0, &data);
                mostAlive = std::max(mostAlive, allocations.load() - releases.load());
            }
        }
        EXPECT_EQ(allocations.load(), releases.load()) << "closing leaves memory behind";
    }
    // Measured against the open instance before its first save. If each save left a block behind,
    // the difference would be near 10000.
    EXPECT_LE(mostAlive - aliveBeforeSaves, 2);
}

}  // namespace
}  // namespace tavelmorine::test
