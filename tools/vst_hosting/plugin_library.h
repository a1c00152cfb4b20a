#pragma once

#include <memory>
#include <string>

#include "loaded_module.h"
#include "vst2_abi.h"

namespace vsthost {

// A plug-in file loaded into this process, with its VST 2.4 entry point.
// Throws HostError when the file is missing, cannot be loaded, or has no
// entry point. Instances made from it must be closed before it goes.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);

    const std::string& path() const { return path_; }
    // The exported name the entry point was found under.
    const std::string& entryName() const { return entryName_; }
    VstPluginMainProc entry() const { return entry_; }
    // Looks up an exported function by name; null when there is none.
    void* findExport(const char* name) const;

private:
    std::string path_;
    std::unique_ptr<module_loading::LoadedModule> module_;
    VstPluginMainProc entry_ = nullptr;
    std::string entryName_;
};

}  // namespace vsthost
