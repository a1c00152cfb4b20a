#include "clap_library.h"

#include <filesystem>
#include <system_error>

#include "clap_host_error.h"

namespace claphost {

ClapLibrary::ClapLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw ClapHostError("Plug-in file not found: " + path);
    std::string reason;
    module_ = module_loading::LoadedModule::open(path, reason);
    if (module_ == nullptr) {
        throw ClapHostError(path + " is not a CLAP plug-in: it cannot be loaded as a library (" + reason + ")");
    }
    // The entry is a data object: the symbol's address is the record.
    entry_ = static_cast<const clap_plugin_entry_t*>(module_->findSymbol("clap_entry"));
    std::string problem;
    if (entry_ == nullptr) problem = "it exports no clap_entry";
    else if (!clap_version_is_compatible(entry_->clap_version)) problem = "its interface version is older than 1.0";
    else if (entry_->init == nullptr || entry_->deinit == nullptr || entry_->get_factory == nullptr)
        problem = "its entry lacks a function";
    else if (!entry_->init(path.c_str())) problem = "its init refused";
    if (problem.empty()) {
        factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
        if (factory_ == nullptr) {
            entry_->deinit();
            problem = "it has no plug-in factory";
        }
    }
    // The module closes as the half-made library unwinds.
    if (!problem.empty()) throw ClapHostError(path + " is not a usable CLAP plug-in: " + problem);
}

// deinit runs before the module closes.
ClapLibrary::~ClapLibrary() { entry_->deinit(); }

void* ClapLibrary::findExport(const char* name) const { return module_->findSymbol(name); }

}  // namespace claphost
