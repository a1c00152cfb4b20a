#pragma once

#include <memory>
#include <string>

namespace module_loading {

// A shared library (a DLL on Windows) loaded into this process, with every
// symbol resolved at once; closed when this goes.
class LoadedModule {
public:
    // Null, with the system's reason in `reason`, when the file cannot be
    // loaded. A path without a directory names a file in the current
    // directory, never one found by searching the library path.
    static std::unique_ptr<LoadedModule> open(const std::string& path, std::string& reason);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The address of an exported symbol, or null.
    void* findSymbol(const char* name) const;

private:
    explicit LoadedModule(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace module_loading
