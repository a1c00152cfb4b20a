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

// __cxa_atexit of an image: the handler runs when the image whose header is
// dso closes (macho_loader.cpp keeps the lists). False when dso is no open
// image's.
bool addImageExitHandler(void (*handler)(void*), void* argument, void* dso);

}  // namespace macho
