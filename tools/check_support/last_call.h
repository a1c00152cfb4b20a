#pragma once

#include <string>

namespace check_support {

// The last call a checker made into the plug-in under test, kept where the
// runner can still read it after the case's own process has died. Noting a
// call writes two words: no allocation, lock or system call, so it may sit
// on the real-time path and be called from any thread.

// `name` must have static storage (a literal): the runner reads it from the
// same address once the case has ended. `code` is the dispatcher opcode, or
// -1 for calls without one.
void noteLastCall(const char* name, long long code = -1);
void clearLastCall();
// "dispatcher opcode 24", "processReplacing", or "none".
std::string lastCallWords();
// Moves the record into memory that child processes forked afterwards share
// with this one (where the system has fork; a no-op elsewhere).
void shareLastCallWithChildren();

}  // namespace check_support
