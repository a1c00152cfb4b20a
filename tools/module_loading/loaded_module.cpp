/*
 * Wraps the system's library loader in an owning object, with one version for Windows and one for
 * dlopen. open() creates the object only after the load succeeded, so findSymbol and the
 * destructor can rely on the handle. Addresses from findSymbol must not be used after the object
 * is gone.
 */
#include "loaded_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace module_loading {

#if defined(_WIN32)
std::unique_ptr<LoadedModule> LoadedModule::open(const std::string& path, std::string& reason) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        reason = "Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<LoadedModule>(new LoadedModule(reinterpret_cast<void*>(module)));
}

LoadedModule::~LoadedModule() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* LoadedModule::findSymbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
#else
std::unique_ptr<LoadedModule> LoadedModule::open(const std::string& path, std::string& reason) {
    // A path without a slash would make dlopen search the library path.
    const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_LOCAL keeps the module's symbols from satisfying the references of libraries loaded
    // later.
    void* handle = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        reason = dlerror();
        return nullptr;
    }
    return std::unique_ptr<LoadedModule>(new LoadedModule(handle));
}

LoadedModule::~LoadedModule() { dlclose(handle_); }

void* LoadedModule::findSymbol(const char* name) const { return dlsym(handle_, name); }
#endif

}  // namespace module_loading
