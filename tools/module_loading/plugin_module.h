#pragma once

#include <memory>
#include <string>

#include "loaded_module.h"

namespace module_loading {

// A plug-in file loaded as a library, or null with what to tell the user in
// `problem`: "Plug-in file not found: <path>" when no such file exists, or
// "<path> is not <kind>: it cannot be loaded as a library (<reason>)" when
// the system does not load it. `kind` names the format with its article,
// such as "a CLAP plug-in".
std::unique_ptr<LoadedModule> openPluginModule(const std::string& path, const std::string& kind,
                                               std::string& problem);

}  // namespace module_loading
