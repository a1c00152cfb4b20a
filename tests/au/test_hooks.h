// Hooks the test executable puts in front of the C library for the
// component it loads: a scripted rand and a probe of the floating-point
// modes in frexpf. Allocations are counted, and made to fail, by the heap
// monitor the checker uses too.
#pragma once

#include <cstdint>
#include <vector>

#include "realtime_monitor.h"

namespace hooks {

// The n-th allocation from now (0 = the next) throws std::bad_alloc; -1 never.
using realtime_monitor::failAllocationAfter;
// Allocations so far, and blocks not given back, on every thread.
inline std::uint64_t allocationCount() { return realtime_monitor::allocationsEver(); }
using realtime_monitor::liveAllocations;

// rand returns these values first, then 1, 2, 3, ...
void scriptRand(std::vector<int> values);

std::uint64_t randCalls();

// MXCSR as the last frexpf call saw it, and how many calls there were.
unsigned frexpfControlWord();
std::uint64_t frexpfCalls();

}  // namespace hooks
