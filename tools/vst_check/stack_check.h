#pragma once

#include <cstdint>

namespace vsthost::check {

// 32-bit Windows: every call into the plug-in goes through a small thunk
// that pushes the arguments itself and notes the stack pointer just before
// the call and just after it. With cdecl the caller pops, so the two must
// be equal; a callee that pops its own arguments (stdcall) leaves them
// apart by the argument bytes. The thunk restores the stack either way.
struct StackRecord {
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    float floatResult = 0.0f;  // st(0) after the call, for float results
};

// True where the thunk exists (32-bit Windows builds of the host).
constexpr bool kStackCheckAvailable =
#if defined(_WIN32) && !defined(_WIN64)
    true;
#else
    false;
#endif

#if defined(_WIN32) && !defined(_WIN64)
extern "C" std::uint64_t vsthostStackCheckedCall(const void* function, const std::uint32_t* arguments,
                                                 std::uint32_t argumentCount, StackRecord* record,
                                                 std::uint32_t returnsFloat);

// The host callback as the plug-in sees it: a thunk that notes the stack
// depth of every call (relative to the host's own call into the plug-in)
// per call site, then jumps to target. A caller that believes the callee
// pops (stdcall) re-adjusts its stack after each call, so two calls from
// the same site arrive at different depths.
extern "C" void vsthostHostCallbackThunk();
#endif

// Bookkeeping of the host-callback side, shared with the thunk.
// stackBefore is where the thunk writes the stack pointer at its call.
void noteOuterCall(const void* function, const volatile std::uint32_t* stackBefore);
void noteOuterCallDone();
std::uint64_t hostCallbackDepthMismatches();
void resetHostCallbackDepths();

}  // namespace vsthost::check
