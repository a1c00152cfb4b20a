#include "test_hooks.h"

#include <xmmintrin.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {
std::atomic<long> gFailCountdown{-1};
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<long> gLive{0};
std::mutex gRandMutex;
std::vector<int>* gRandScript = nullptr;
std::size_t gRandPosition = 0;
int gRandFallback = 0;
std::atomic<std::uint64_t> gRandCalls{0};
std::atomic<unsigned> gFrexpfControlWord{0};
std::atomic<std::uint64_t> gFrexpfCalls{0};

void* allocate(std::size_t size) {
    long countdown = gFailCountdown.load();
    while (countdown >= 0 && !gFailCountdown.compare_exchange_weak(countdown, countdown - 1)) {
    }
    if (countdown == 0) throw std::bad_alloc();
    void* memory = std::malloc(size ? size : 1);
    if (memory == nullptr) throw std::bad_alloc();
    ++gAllocations;
    ++gLive;
    return memory;
}

void release(void* memory) noexcept {
    if (memory == nullptr) return;
    --gLive;
    std::free(memory);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

extern "C" int rand() noexcept {
    std::lock_guard<std::mutex> lock(gRandMutex);
    ++gRandCalls;
    if (gRandScript && gRandPosition < gRandScript->size()) return (*gRandScript)[gRandPosition++];
    return ++gRandFallback;
}

extern "C" float frexpf(float value, int* exponent) noexcept {
    gFrexpfControlWord = _mm_getcsr();
    ++gFrexpfCalls;
    // Exact: every float is a double, and so is its significand.
    return static_cast<float>(std::frexp(static_cast<double>(value), exponent));
}

namespace hooks {

void failAllocationAfter(long allocations) { gFailCountdown = allocations; }
std::uint64_t allocationCount() { return gAllocations; }
long liveAllocations() { return gLive; }

void scriptRand(std::vector<int> values) {
    std::lock_guard<std::mutex> lock(gRandMutex);
    static std::vector<int> script;
    script = std::move(values);
    gRandScript = &script;
    gRandPosition = 0;
    gRandFallback = 0;
}

std::uint64_t randCalls() { return gRandCalls; }
unsigned frexpfControlWord() { return gFrexpfControlWord; }
std::uint64_t frexpfCalls() { return gFrexpfCalls; }

}  // namespace hooks
