#pragma once

#include <memory>
#include <string>

#include "clap_plugin_abi.h"
#include "loaded_module.h"

namespace claphost {

// A .clap file loaded into this process: its clap_entry record initialised
// with the file's path, and its plug-in factory. Throws ClapHostError when
// the file is missing, is no library, has no compatible entry, refuses init
// or has no factory. deinit runs once, when the library goes; instances
// must be destroyed before.
class ClapLibrary {
public:
    explicit ClapLibrary(const std::string& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    const std::string& path() const { return path_; }
    const clap_plugin_entry_t& entry() const { return *entry_; }
    const clap_plugin_factory_t& factory() const { return *factory_; }
    // The address of an exported symbol, or null.
    void* findExport(const char* name) const;

private:
    std::string path_;
    std::unique_ptr<module_loading::LoadedModule> module_;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

}  // namespace claphost
