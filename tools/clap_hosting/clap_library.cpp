#include "clap_library.h"

#include <filesystem>
#include <system_error>

#include "clap_host_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claphost {

namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& reason) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) reason = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::string& path, std::string& reason) {
    // A path without a slash would make dlopen search the library path.
    const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) reason = dlerror();
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

ClapLibrary::ClapLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw ClapHostError("Plug-in file not found: " + path);
    std::string reason;
    handle_ = openLibrary(path, reason);
    if (handle_ == nullptr) {
        throw ClapHostError(path + " is not a CLAP plug-in: it cannot be loaded as a library (" + reason + ")");
    }
    // The entry is a data object: the symbol's address is the record.
    entry_ = static_cast<const clap_plugin_entry_t*>(findSymbol(handle_, "clap_entry"));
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
    if (!problem.empty()) {
        closeLibrary(handle_);
        throw ClapHostError(path + " is not a usable CLAP plug-in: " + problem);
    }
}

ClapLibrary::~ClapLibrary() {
    entry_->deinit();
    closeLibrary(handle_);
}

void* ClapLibrary::findExport(const char* name) const { return findSymbol(handle_, name); }

}  // namespace claphost
