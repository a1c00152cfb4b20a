// What a Mach-O image imports from /usr/lib/libSystem.B.dylib, given to it
// from the Linux C library: functions whose calling interface is the same on
// both systems directly, and shims where macOS differs (static pthread
// initialisers and key sizes, FILE pointers behind __stderrp, the stack
// guard, the C locale's character table, rand).
#pragma once

#include <string>

#include "macho_loader.h"

namespace macho {

// The address to bind a libSystem import (Mach-O name) to, or null when
// this loader does not provide it.
void* libSystemSymbol(const std::string& name);

// Which rand the shim answers with; both keep one sequence per process.
void setRandBehaviour(MachORandBehaviour behaviour);

}  // namespace macho
