/*
 * Turns a path into a loaded plug-in module, its bundle directory and its descriptor entry point.
 * A directory is resolved through its manifest; other paths are taken as the shared object itself.
 * Both paths are set before the module is opened and lv2_descriptor looked up, and failures throw,
 * so a constructed object has an entry to call.
 */
#include "lv2_library.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lv2_host_error.h"
#include "plugin_module.h"

namespace lv2host {

namespace fs = std::filesystem;

std::string manifestBinaryName(const std::string& manifestText) {
    for (std::size_t at = manifestText.find("lv2:binary"); at != std::string::npos;
         at = manifestText.find("lv2:binary", at + 1)) {
        // Ten is the length of lv2:binary. In "lv2:binary <a.so>" found at 0, open stops at 11 and
        // close is 16, so four characters from 12 give a.so.
        std::size_t open = at + 10;
        while (open < manifestText.size() && (manifestText[open] == ' ' || manifestText[open] == '\t' ||
                                              manifestText[open] == '\n' || manifestText[open] == '\r')) {
            ++open;
        }
        // A mention with no < after it is passed over and the search goes on.
        if (open >= manifestText.size() || manifestText[open] != '<') continue;
        const std::size_t close = manifestText.find('>', open);
        if (close == std::string::npos) return {};
        return manifestText.substr(open + 1, close - open - 1);
    }
    return {};
}

namespace {

// Appending an empty element ends a path with its separator.
std::string withSeparator(const fs::path& directory) {
    return ((directory.empty() ? fs::path(".") : directory) / "").string();
}

}  // namespace

Lv2Library::Lv2Library(const std::string& path) {
    std::error_code error;
    // Given an error code, this answers false for a missing path instead of throwing, which leaves
    // it to the module loading below.
    if (fs::is_directory(path, error)) {
        const fs::path manifest = fs::path(path) / "manifest.ttl";
        std::ifstream file(manifest);
        if (!file) throw Lv2HostError(path + " is not an LV2 bundle: it has no readable manifest.ttl");
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const std::string name = manifestBinaryName(text);
        if (name.empty()) throw Lv2HostError(manifest.string() + " names no shared object (lv2:binary <...>)");
        bundlePath_ = withSeparator(fs::path(path));
        binaryPath_ = (fs::path(path) / name).string();
    } else {
        binaryPath_ = path;
        // A bare file name has an empty parent, which withSeparator turns into the current
        // directory.
        bundlePath_ = withSeparator(fs::path(path).parent_path());
    }
    std::string problem;
    module_ = module_loading::openPluginModule(binaryPath_, "an LV2 plug-in", problem);
    if (module_ == nullptr) throw Lv2HostError(problem);
    entry_ = reinterpret_cast<LV2_Descriptor_Function>(module_->findSymbol("lv2_descriptor"));
    if (entry_ == nullptr) throw Lv2HostError(binaryPath_ + " is not an LV2 plug-in: it exports no lv2_descriptor");
}

const LV2_Descriptor* Lv2Library::descriptor(std::uint32_t index) const { return entry_(index); }

}  // namespace lv2host
