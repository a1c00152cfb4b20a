// What the library says about itself: a plug-in a host can drive, its
// descriptors, and the file's exports.

#include <cctype>
#include <cstring>
#include <string>

#include "binary_tables.h"
#include "check_case.h"
#include "rig.h"

namespace lv2host::check {

namespace {

// usable-plugin: descriptor 0 with its required functions, an instance made
// with the host's features, activated, 64 frames run with finite output.
CaseResult runUsable(CheckContext& context) {
    const std::string reason = unusableReason(context.library->descriptor(0));
    if (!reason.empty()) return {false, reason};
    std::mt19937 random(1);
    const Channels input = material(64, random, 0.5);
    Channels output(64);
    Rig rig(context.library, 1);
    rig.run(input, output, 0, 64, 0.5f);
    const std::size_t bad = nonFinite(output);
    return {bad == 0, std::string("URI ") + rig.instance().descriptor().URI +
                          "; instantiated, activated, 64 frames: " + std::to_string(bad) + " samples not finite"};
}

// An absolute URI: a scheme (a letter, then letters, digits, + - .) and ':'.
bool absoluteUri(const char* uri) {
    if (uri == nullptr || !std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
    for (const char* c = uri + 1; *c != '\0'; ++c) {
        if (*c == ':') return c[1] != '\0';
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '+' && *c != '-' && *c != '.') return false;
    }
    return false;
}

// descriptor: hosts count descriptors until the first null, so there must
// be one, and indices past it stay null; every URI absolute and distinct;
// one index answers the same record twice; extension_data answers null for
// an extension nobody defined.
CaseResult runDescriptor(CheckContext& context) {
    constexpr std::uint32_t kMostPlugins = 1000;
    const Lv2Library& library = *context.library;
    std::uint32_t count = 0;
    while (count < kMostPlugins && library.descriptor(count) != nullptr) ++count;
    if (count == kMostPlugins) return {false, "no null descriptor among the first 1000 indices"};
    std::uint32_t strayAfterEnd = 0;
    for (std::uint32_t index : {count + 1, count + 2, count + 100, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        strayAfterEnd += library.descriptor(index) != nullptr;
    }
    std::uint32_t badUris = 0;
    std::uint32_t repeatedUris = 0;
    std::uint32_t unstable = 0;
    std::uint32_t answeredUnknown = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const LV2_Descriptor* descriptor = library.descriptor(i);
        unstable += library.descriptor(i) != descriptor;
        badUris += !absoluteUri(descriptor->URI);
        for (std::uint32_t j = 0; j < i && descriptor->URI != nullptr; ++j) {
            const char* other = library.descriptor(j)->URI;
            repeatedUris += other != nullptr && std::strcmp(other, descriptor->URI) == 0;
        }
        if (descriptor->extension_data != nullptr) {
            for (const char* uri : {"urn:tavelmorine:check:no-such-extension", ""}) {
                answeredUnknown += descriptor->extension_data(uri) != nullptr;
            }
        }
    }
    const bool ok = strayAfterEnd == 0 && badUris == 0 && repeatedUris == 0 && unstable == 0 && answeredUnknown == 0;
    return {ok, std::to_string(count) + " plug-in(s); " + std::to_string(strayAfterEnd) +
                    " of 5 indices past the end answered; " + std::to_string(badUris) + " URIs not absolute, " +
                    std::to_string(repeatedUris) + " repeated, " + std::to_string(unstable) +
                    " answered differently twice; " + std::to_string(answeredUnknown) + " unknown extensions answered"};
}

// exports: lv2_descriptor (or the library form, lv2_lib_descriptor) and
// nothing else, so the plug-in's own symbols never meet a host's.
CaseResult runExports(CheckContext& context) {
    const check_support::BinaryTables tables = check_support::readBinaryTables(context.library->binaryPath());
    std::string names;
    bool onlyEntries = !tables.exports.empty();
    bool hasDescriptor = false;
    constexpr std::size_t kNamesShown = 6;
    for (std::size_t i = 0; i < tables.exports.size(); ++i) {
        const check_support::ExportedSymbol& symbol = tables.exports[i];
        if (i < kNamesShown) names += (names.empty() ? "" : ", ") + symbol.name;
        if (i == kNamesShown) names += " and " + std::to_string(tables.exports.size() - kNamesShown) + " more";
        hasDescriptor = hasDescriptor || symbol.name == "lv2_descriptor";
        onlyEntries = onlyEntries && (symbol.name == "lv2_descriptor" || symbol.name == "lv2_lib_descriptor");
    }
    return {onlyEntries && hasDescriptor, tables.format + " exports [" + names + "]"};
}

const CaseRegistration usable{
    {"usable-plugin", "descriptor 0 has its functions; an instance is made, activated and run", runUsable, true}};
const CaseRegistration descriptorCase{
    {"descriptor", "a null ends the descriptors; URIs absolute and distinct; unknown extensions null", runDescriptor}};
const CaseRegistration exports{
    {"exports", "the file exports lv2_descriptor and nothing else", runExports, false, true}};

}  // namespace

}  // namespace lv2host::check
