#pragma once

#include <memory>

#include "plugin_library.h"

namespace vsthost::check {

// One instance through every callback a host uses: creation, open, rate
// and block size, resume, every text request, capabilities, parameter,
// chunks, programs, the known and some unknown opcodes, both process
// callbacks at several block sizes, suspend and close. All audited.
void exerciseEveryCallback(const std::shared_ptr<PluginLibrary>& library, bool quick);

}  // namespace vsthost::check
