#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <lv2/core/lv2.h>

#include "loaded_module.h"

namespace lv2host {

// An LV2 plug-in's shared object loaded into this process, named either by
// its bundle directory (the object is the one manifest.ttl names with
// lv2:binary) or by the file itself (its directory is then the bundle).
// Throws Lv2HostError when there is no such file, it is no library or it
// has no lv2_descriptor. What the descriptors say is left to the caller.
class Lv2Library {
public:
    explicit Lv2Library(const std::string& path);
    Lv2Library(const Lv2Library&) = delete;
    Lv2Library& operator=(const Lv2Library&) = delete;

    const std::string& binaryPath() const { return binaryPath_; }
    // The bundle directory, ending with its separator, as instantiate wants it.
    const std::string& bundlePath() const { return bundlePath_; }
    // Discovery class: the descriptor of plug-in `index`, or null.
    const LV2_Descriptor* descriptor(std::uint32_t index) const;
    // The address of an exported symbol, or null.
    void* findExport(const char* name) const { return module_->findSymbol(name); }

private:
    std::string binaryPath_;
    std::string bundlePath_;
    std::unique_ptr<module_loading::LoadedModule> module_;
    LV2_Descriptor_Function entry_ = nullptr;
};

// The object named by `lv2:binary <NAME>` in a bundle's manifest text, or
// empty. A plain scan of the one statement, not a Turtle reader: enough for
// the manifests plug-ins ship, where the name is a relative IRI.
std::string manifestBinaryName(const std::string& manifestText);

}  // namespace lv2host
