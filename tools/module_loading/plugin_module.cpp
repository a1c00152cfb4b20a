/*
 * Opens a plug-in file through LoadedModule and words each failure for the user.
 */
#include "plugin_module.h"

#include <filesystem>
#include <system_error>

namespace module_loading {

std::unique_ptr<LoadedModule> openPluginModule(const std::string& path, const std::string& kind,
                                               std::string& problem) {
    std::error_code error;
    // With the error_code argument a failed status query gives false instead of throwing, so it is
    // reported as not found, as is a directory.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "Plug-in file not found: " + path;
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<LoadedModule> module = LoadedModule::open(path, reason);
    if (module == nullptr) problem = path + " is not " + kind + ": it cannot be loaded as a library (" + reason + ")";
    return module;
}

}  // namespace module_loading
