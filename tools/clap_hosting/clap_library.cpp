/*
 * Loads a CLAP plug-in binary into the process and keeps it initialised for as long as the object
 * lives. The constructor opens the path as a Mach-O image or through the platform's module loader,
 * finds the entry record, runs its init and fetches the plug-in factory. Later symbol lookups go
 * to whichever of the two holders was filled. Any failed step throws, so a constructed library has
 * a usable entry and factory.
 */
#include "clap_library.h"

#include <filesystem>
#include <system_error>

#include "clap_host_error.h"
#include "plugin_module.h"
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
#include "macho_loader.h"
#endif

namespace claphost {

ClapLibrary::ClapLibrary(const std::string& path) : path_(path) {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    // A macOS bundle is a directory; the loader reads it and its executable.
    if (machoIsImagePath(path.c_str())) {
        char reason[512];
        image_ = machoOpen(path.c_str(), reason, sizeof reason);
        if (image_ == nullptr) throw ClapHostError(path + " is not a CLAP plug-in: " + reason);
    }
#endif
    if (image_ == nullptr) {
        std::string problem;
        module_ = module_loading::openPluginModule(path, "a CLAP plug-in", problem);
        if (module_ == nullptr) throw ClapHostError(problem);
    }
    // The entry is a data object: the symbol's address is the record.
    entry_ = static_cast<const clap_plugin_entry_t*>(findExport("clap_entry"));
    std::string problem;
    // The tests stop at the first failure, so init runs only on a compatible entry whose three
    // functions are present.
    if (entry_ == nullptr) problem = "it exports no clap_entry";
    else if (!clap_version_is_compatible(entry_->clap_version)) problem = "its interface version is older than 1.0";
    else if (entry_->init == nullptr || entry_->deinit == nullptr || entry_->get_factory == nullptr)
        problem = "its entry lacks a function";
    else if (!entry_->init(path.c_str())) problem = "its init refused";
    if (problem.empty()) {
        factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
        if (factory_ == nullptr) {
            // A constructor that throws gets no destructor call, so the successful init is
            // balanced here, while the plug-in's code is still loaded.
            entry_->deinit();
            problem = "it has no plug-in factory";
        }
    }
    if (!problem.empty()) {
        closeImage();
        // The module closes as the half-made library unwinds.
        throw ClapHostError(path + " is not a usable CLAP plug-in: " + problem);
    }
}

// deinit runs before the module closes.
ClapLibrary::~ClapLibrary() {
    // entry_ cannot be null here, because the constructor throws without it.
    entry_->deinit();
    closeImage();
}

void ClapLibrary::closeImage() noexcept {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    if (image_ != nullptr) machoClose(image_);
    image_ = nullptr;
#endif
}

bool ClapLibrary::isBundle(const std::string& path) {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    // With an error code, a missing path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_directory(path, error) && machoIsImagePath(path.c_str());
#else
    (void)path;
    return false;
#endif
}

bool ClapLibrary::machoTables(std::vector<std::string>& exports, std::vector<std::string>& libraries) const {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    // Returning before the clears leaves the caller's vectors as they were; on success their old
    // contents are replaced.
    if (image_ == nullptr) return false;
    exports.clear();
    libraries.clear();
    for (std::size_t i = 0; i < machoExportCount(image_); ++i) exports.emplace_back(machoExportName(image_, i));
    for (std::size_t i = 0; i < machoLibraryCount(image_); ++i) libraries.emplace_back(machoLibraryName(image_, i));
    return true;
#else
    (void)exports;
    (void)libraries;
    return false;
#endif
}

void ClapLibrary::shareHostRand() const {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    if (image_ != nullptr) machoSetRand(kMachORandGlibc);
#endif
}

void* ClapLibrary::findExport(const char* name) const {
#if defined(TAVELMORINE_CLAP_HOSTS_MACHO)
    if (image_ != nullptr) return machoSymbol(image_, name);
#endif
    // With no image open, the constructor has made sure that module_ is set.
    return module_->findSymbol(name);
}

}  // namespace claphost
