/*
 * Stands in for the C library's rand and frexpf, so that tests choose the seeds and see the
 * floating-point modes inside a call. A new script restarts the fallback numbers as well, under
 * the lock that draws take, so it must be set before the code that draws. The call counts are not
 * reset; tests compare differences.
 */
#include "test_hooks.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "float_modes.h"

namespace {
std::mutex gRandMutex;
std::vector<int>* gRandScript = nullptr;
std::size_t gRandPosition = 0;
int gRandFallback = 0;
std::atomic<std::uint64_t> gRandCalls{0};
std::atomic<unsigned> gFrexpfControlWord{0};
std::atomic<std::uint64_t> gFrexpfCalls{0};
}  // namespace

extern "C" int rand() noexcept {
    std::lock_guard<std::mutex> lock(gRandMutex);
    ++gRandCalls;
    if (gRandScript && gRandPosition < gRandScript->size()) return (*gRandScript)[gRandPosition++];
    return ++gRandFallback;
}

extern "C" float frexpf(float value, int* exponent) noexcept {
    gFrexpfControlWord = float_modes::read();
    ++gFrexpfCalls;
    // Exact: every float is a double, and so is its significand.
    return static_cast<float>(std::frexp(static_cast<double>(value), exponent));
}

namespace hooks {

void scriptRand(std::vector<int> values) {
    std::lock_guard<std::mutex> lock(gRandMutex);
    // Static, because gRandScript keeps pointing at it after this function returns.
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
