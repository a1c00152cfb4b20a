#include "plugin_library.h"

#include <filesystem>
#include <system_error>

#include "host_error.h"

namespace vsthost {

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw HostError("Plug-in file not found: " + path);
    }
    std::string reason;
    module_ = module_loading::LoadedModule::open(path, reason);
    if (module_ == nullptr) {
        throw HostError(path + " is not a VST 2.4 plug-in: it cannot be loaded as a library (" + reason + ")");
    }
    // Hosts look for the current name first, then the old one.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = module_->findSymbol(name)) {
            entry_ = reinterpret_cast<VstPluginMainProc>(symbol);
            entryName_ = name;
            return;
        }
    }
    // The module closes as the half-made library unwinds.
    throw HostError(path + " is not a VST 2.4 plug-in: it has no entry point (neither VSTPluginMain nor main)");
}

void* PluginLibrary::findExport(const char* name) const { return module_->findSymbol(name); }

PluginLibrary::~PluginLibrary() = default;

}  // namespace vsthost
