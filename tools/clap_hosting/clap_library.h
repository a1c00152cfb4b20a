#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clap_plugin_abi.h"
#include "loaded_module.h"

struct MachOImage;

namespace claphost {

// A .clap file loaded into this process: its clap_entry record initialised
// with the file's path, and its plug-in factory. On Linux a macOS
// Tavelmorine.clap bundle (or its Mach-O executable) loads too, through the
// Mach-O loader, its x86-64 slice run in this process. Throws ClapHostError when
// the file is missing, is no library, has no compatible entry, refuses init
// or has no factory. deinit runs once, when the library goes; instances
// must be destroyed before.
class ClapLibrary {
public:
    explicit ClapLibrary(const std::string& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    // True for a directory that this library would load as a macOS bundle.
    static bool isBundle(const std::string& path);

    const std::string& path() const { return path_; }
    const clap_plugin_entry_t& entry() const { return *entry_; }
    const clap_plugin_factory_t& factory() const { return *factory_; }
    // The address of an exported symbol, or null.
    void* findExport(const char* name) const;
    // For a macOS build: what the running slice exports and the libraries
    // it loads, read from the image; false, with nothing read, otherwise.
    bool machoTables(std::vector<std::string>& exports, std::vector<std::string>& libraries) const;
    // For a macOS build: its rand draws from this process's C library from
    // now on (on a Mac, host and plug-in share one), so that the host's
    // srand reaches it; until then it draws macOS's own sequence. Affects
    // every Mach-O image in the process. Nothing for other builds.
    void shareHostRand() const;

private:
    void closeImage() noexcept;

    std::string path_;
    std::unique_ptr<module_loading::LoadedModule> module_;
    MachOImage* image_ = nullptr;  // a macOS build, instead of module_
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

}  // namespace claphost
