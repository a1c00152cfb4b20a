#pragma once

// Checks of a built plug-in file through its exported entry point and
// dispatcher only, as a host sees it. Portable: the Linux test suite runs
// them on the .so, a cross-built program runs them on each DLL under Wine.

#include <memory>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace tavelmorine::test {

struct PluginCheck {
    const char* name;         // kebab case, stable
    const char* description;  // one line
    // Answers the failures, one per line; empty when the check passes.
    std::string (*run)(const std::shared_ptr<vsthost::PluginLibrary>& library);
};

const std::vector<PluginCheck>& pluginChecks();

}  // namespace tavelmorine::test
