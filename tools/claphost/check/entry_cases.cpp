// The library's entry and what it says about itself: exports, repeated
// init, the factory's refusals and the descriptor.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "binary_tables.h"
#include "check_case.h"
#include "clap_instance.h"

namespace claphost::check {

namespace {

// A macOS build's slice loads only what every Mac has: libSystem and the
// system's frameworks.
bool isMacSystemLibrary(const std::string& installName) {
    return installName.rfind("/usr/lib/", 0) == 0 || installName.rfind("/System/Library/Frameworks/", 0) == 0;
}

// exports: clap_entry and nothing else; a DLL needs system DLLs only, and
// so does a macOS build (the slice run here, read from the loaded image).
CaseResult runExports(CheckContext& context) {
    std::vector<std::string> machoExports;
    std::vector<std::string> machoLibraries;
    if (context.library->machoTables(machoExports, machoLibraries)) {
        std::string names;
        for (const auto& name : machoExports) names += (names.empty() ? "" : ", ") + name;
        std::string foreign;
        for (const auto& library : machoLibraries) {
            if (!isMacSystemLibrary(library)) foreign += " " + library;
        }
        const bool onlyEntry = machoExports.size() == 1 && machoExports[0] == "clap_entry";
        return {onlyEntry && foreign.empty(), "Mach-O x86-64 exports [" + names + "]" +
                                                  (foreign.empty() ? "" : ", needs non-system libraries:" + foreign)};
    }
    const check_support::BinaryTables tables = check_support::readBinaryTables(context.pluginPath);
    std::string names;
    for (const auto& symbol : tables.exports) names += (names.empty() ? "" : ", ") + symbol.name;
    bool librariesOk = true;
    std::string foreign;
    if (tables.format != "ELF64") {
        for (const std::string& library : tables.libraries) {
            if (!check_support::isWindowsSystemLibrary(library)) {
                librariesOk = false;
                foreign += " " + library;
            }
        }
    }
    const bool onlyEntry = tables.exports.size() == 1 && tables.exports[0].name == "clap_entry";
    return {onlyEntry && librariesOk, tables.format + " exports [" + names + "]" +
                                          (librariesOk ? "" : ", needs non-system libraries:" + foreign)};
}

// entry-init-repeat: a second init answers true, and a deinit for each
// leaves the library usable for a new init.
CaseResult runInitRepeat(CheckContext& context) {
    const clap_plugin_entry_t& entry = context.library->entry();
    const bool second = entry.init(context.pluginPath.c_str());
    const void* factory = entry.get_factory(CLAP_PLUGIN_FACTORY_ID);
    if (second) entry.deinit();
    // The library's own init is still in force: instances still come.
    bool usable = false;
    {
        ClapInstance instance(context.library);
        usable = instance.descriptor().id != nullptr;
    }
    return {second && factory != nullptr && usable, std::string("second init ") + (second ? "true" : "false") +
                                                        ", factory " + (factory ? "found" : "missing") +
                                                        ", instance after its deinit " + (usable ? "made" : "not made")};
}

// factory-refusals: unknown factory ids, descriptor indices past the count,
// unknown plug-in ids, a null id and a host of version 0.x give null.
CaseResult runFactoryRefusals(CheckContext& context) {
    const clap_plugin_entry_t& entry = context.library->entry();
    const clap_plugin_factory_t& factory = context.library->factory();
    int wrong = 0;
    wrong += entry.get_factory("clap.no-such-factory") != nullptr;
    wrong += entry.get_factory("") != nullptr;
    const std::uint32_t count = factory.get_plugin_count(&factory);
    wrong += factory.get_plugin_descriptor(&factory, count) != nullptr;
    wrong += factory.get_plugin_descriptor(&factory, 0xFFFFFFFFu) != nullptr;
    HostRecord host;
    host.setPhase(InstancePhase::creating);
    for (const char* id : {"com.example.not-this-plugin", ""}) {
        if (const clap_plugin_t* plugin = factory.create_plugin(&factory, host.host(), id)) {
            ++wrong;
            plugin->destroy(plugin);
        }
    }
    if (const clap_plugin_t* plugin = factory.create_plugin(&factory, host.host(), nullptr)) {
        ++wrong;
        plugin->destroy(plugin);
    }
    clap_host_t old = *host.host();
    old.clap_version = clap_version_t{0, 19, 0};
    const clap_plugin_descriptor_t* first = factory.get_plugin_descriptor(&factory, 0);
    if (first != nullptr) {
        if (const clap_plugin_t* plugin = factory.create_plugin(&factory, &old, first->id)) {
            ++wrong;
            plugin->destroy(plugin);
        }
    }
    return {wrong == 0 && host.violations() == 0,
            std::to_string(wrong) + " of 8 refusals answered non-null; " + std::to_string(count) + " plug-in(s)" +
                (host.violations() ? ", " + host.firstViolation() : "")};
}

bool nonBlank(const char* text) { return text != nullptr && text[0] != '\0'; }

// descriptor: id and name non-blank, a version, a null-ended feature list
// that starts with a main category; the instance shows the same record.
CaseResult runDescriptor(CheckContext& context) {
    const clap_plugin_factory_t& factory = context.library->factory();
    const clap_plugin_descriptor_t* descriptor = factory.get_plugin_descriptor(&factory, 0);
    if (descriptor == nullptr) return {false, "no descriptor 0"};
    std::string features;
    int count = 0;
    bool ended = false;
    for (; descriptor->features != nullptr && count < 64; ++count) {
        if (descriptor->features[count] == nullptr) {
            ended = true;
            break;
        }
        features += (count ? " " : "") + std::string(descriptor->features[count]);
    }
    const std::string_view first = count > 0 ? descriptor->features[0] : "";
    const bool category = first == "instrument" || first == "audio-effect" || first == "note-effect" ||
                          first == "note-detector" || first == "analyzer";
    ClapInstance instance(context.library);
    const bool same = instance.plugin().desc != nullptr && std::strcmp(instance.descriptor().id, descriptor->id) == 0;
    const bool ok = clap_version_is_compatible(descriptor->clap_version) && nonBlank(descriptor->id) &&
                    nonBlank(descriptor->name) && descriptor->version != nullptr && ended && category && same;
    return {ok, std::string("id ") + (descriptor->id ? descriptor->id : "(null)") + ", name " +
                    (descriptor->name ? descriptor->name : "(null)") + ", version " +
                    (descriptor->version ? descriptor->version : "(null)") + ", features [" + features + "]" +
                    (ended ? "" : " not null-ended")};
}

const CaseRegistration exports{{"exports", "the file exports clap_entry alone; a DLL needs system DLLs only", runExports}};
const CaseRegistration initRepeat{
    {"entry-init-repeat", "a second init answers true and its deinit leaves the library working", runInitRepeat}};
const CaseRegistration refusals{
    {"factory-refusals", "unknown factory and plug-in ids, bad indices and an old host get null", runFactoryRefusals}};
const CaseRegistration descriptorCase{
    {"descriptor", "id, name, version and a null-ended feature list led by the main category", runDescriptor}};

}  // namespace

}  // namespace claphost::check
