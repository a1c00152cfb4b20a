// Hooks the test executable puts in front of the C and C++ libraries for the
// component it loads: allocation counting and failure injection (operator
// new), a scripted rand, and a probe of the floating-point modes in frexpf.
#pragma once

#include <cstdint>
#include <vector>

namespace hooks {

// The n-th allocation from now (0 = the next) throws std::bad_alloc; -1 never.
void failAllocationAfter(long allocations);
std::uint64_t allocationCount();
long liveAllocations();

// rand returns these values first, then 1, 2, 3, ...
void scriptRand(std::vector<int> values);

std::uint64_t randCalls();

// MXCSR as the last frexpf call saw it, and how many calls there were.
unsigned frexpfControlWord();
std::uint64_t frexpfCalls();

}  // namespace hooks
