#include "plugin_library.h"

#include <filesystem>
#include <system_error>

#include "host_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vsthost {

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

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw HostError("Plug-in file not found: " + path);
    }
    std::string reason;
    handle_ = openLibrary(path, reason);
    if (handle_ == nullptr) {
        throw HostError(path + " is not a VST 2.4 plug-in: it cannot be loaded as a library (" + reason + ")");
    }
    // Hosts look for the current name first, then the old one.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = findSymbol(handle_, name)) {
            entry_ = reinterpret_cast<VstPluginMainProc>(symbol);
            entryName_ = name;
            return;
        }
    }
    closeLibrary(handle_);
    handle_ = nullptr;
    throw HostError(path + " is not a VST 2.4 plug-in: it has no entry point (neither VSTPluginMain nor main)");
}

void* PluginLibrary::findExport(const char* name) const { return findSymbol(handle_, name); }

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr) closeLibrary(handle_);
}

}  // namespace vsthost
