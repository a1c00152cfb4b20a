#pragma once

#include "clap_plugin_abi.h"

class Tavelmorine;

namespace tavelmorine::clap {

// The clap_plugin record of one instance: the descriptor, the instance as
// plugin_data, and callbacks that find the instance and forward to it.
clap_plugin_t pluginRecord(Tavelmorine* instance) noexcept;

}  // namespace tavelmorine::clap
