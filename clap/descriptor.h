#pragma once

#include "clap_plugin_abi.h"

namespace tavelmorine::clap {

// Who the plug-in is, from the product description; valid for the
// library's lifetime.
extern const clap_plugin_descriptor_t kDescriptor;

}  // namespace tavelmorine::clap
