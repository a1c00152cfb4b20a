// lv2host info PLUGIN: what the bundle and its shared object say, one fact
// a line.
#include <cstdio>
#include <memory>

#include "arguments.h"
#include "command_registry.h"
#include "lv2_instance.h"
#include "lv2_library.h"

namespace lv2host {

namespace {

int runInfo(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, {});
    // Must come before paths[0] is read below, which needs at least one path to exist.
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    const auto library = std::make_shared<Lv2Library>(parsed.paths[0]);
    std::printf("bundle      %s\nbinary      %s\n", library->bundlePath().c_str(), library->binaryPath().c_str());
    std::uint32_t count = 0;
    // Hosts count until the first null; a library that never ends is cut short.
    while (count < 1000 && library->descriptor(count) != nullptr) ++count;
    // With descriptors at 0 and 1 and null at 2 this prints 2; a figure of 1000 means at least
    // that many.
    std::printf("plug-ins    %u\n", count);
    for (std::uint32_t index = 0; index < count; ++index) {
        const LV2_Descriptor* descriptor = library->descriptor(index);
        // A null URI gets a placeholder, since printf's %s needs a valid string.
        std::printf("uri         %s\n", descriptor->URI != nullptr ? descriptor->URI : "(none)");
        std::printf("optional    activate %s, deactivate %s, extension_data %s\n", descriptor->activate ? "yes" : "no",
                    descriptor->deactivate ? "yes" : "no", descriptor->extension_data ? "yes" : "no");
        const std::string reason = unusableReason(descriptor);
        // An empty reason means usable; the verdict is printed for the first plug-in only.
        if (index == 0) std::printf("usable      %s\n", reason.empty() ? "yes" : reason.c_str());
    }
    // Zero even when no plug-in was listed or the first is unusable: those are printed facts, not
    // failures.
    return 0;
}

// Constructed before main runs, so main needs no list of commands.
const tavelmorine::command_line::CommandRegistration kInfo{
    {"info", "PLUGIN",
     "Prints what an LV2 bundle (or its shared object) says about itself: the object, its plug-ins' URIs and "
     "which of the optional functions each has",
     &runInfo}};

}  // namespace

}  // namespace lv2host
