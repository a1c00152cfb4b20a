// The plug-in's code against the product description: a description this
// code cannot serve stops the build here instead of misleading a host.
#pragma once

#include "effect_info.h"

namespace tavelmorine::info::checks {

// One control port, Asym, after the four audio ports; its index in the .ttl
// is the port number the code switches on.
static_assert(kParameterCount == 1 && kParameterAsym == 0, "the plug-in reads Asym and nothing else");

}  // namespace tavelmorine::info::checks
