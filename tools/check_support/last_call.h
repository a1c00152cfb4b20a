#pragma once

#include <string>

namespace check_support {

// The last call a checker made into the plug-in under test, kept where the
// runner can still read it after the case's own process has died. Noting a
// call writes two words: no allocation, lock or system call, so it may sit
// on the real-time path and be called from any thread.

// `name` must be a literal of this program: the runner reads it from its
// own copy of the program once the case has ended. `code` is the dispatcher opcode, or
// -1 for calls without one.
void noteLastCall(const char* name, long long code = -1);
void clearLastCall();
// "dispatcher opcode 24", "processReplacing", or "none".
std::string lastCallWords();
// Moves the record into memory that the child processes started afterwards
// share with this one (forked, or on Windows started with inherited handles).
void shareLastCallWithChildren();
// In a child started for one case (Windows): writes to its parent's record.
void useParentsLastCall();

}  // namespace check_support
