#include "plugin_library.h"

#include "host_error.h"
#include "plugin_module.h"

namespace vsthost {

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    std::string problem;
    module_ = module_loading::openPluginModule(path, "a VST 2.4 plug-in", problem);
    if (module_ == nullptr) throw HostError(problem);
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

}  // namespace vsthost
