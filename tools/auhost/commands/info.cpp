// auhost info: what the unit tells a host about itself.

#include <cstdio>
#include <memory>
#include <string>

#include "arguments.h"
#include "command_error.h"
#include "command_registry.h"
#include "hosted_audio_unit.h"
#include "hosted_component.h"
#include "loaded_component.h"

namespace auhost {

namespace {

// Failures to load or open leave as a CommandError, so a normal return is always 0. The
// destructors still close the unit and unload the component on the way out.
int runInfo(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, {});
    tavelmorine::command_line::requirePaths(parsed, {"COMPONENT"});
    const HostedComponent hosted = hostedComponent();
    std::string error;
    auto component = LoadedComponent::load(parsed.paths[0], hosted.entryName, hosted.description, error);
    if (!component) throw tavelmorine::command_line::CommandError(error);
    // Has to come after component: locals are destroyed in reverse, and closing the unit runs code
    // from the loaded module.
    std::unique_ptr<HostedAudioUnit> unit;
    if (OSStatus result = HostedAudioUnit::open(*component, unit)) {
        throw tavelmorine::command_line::CommandError("open failed: " + std::to_string(result));
    }
    const ComponentDescription& d = component->description();
    std::printf("component  %s %s %s  \"%s\"\n", fourCharText(d.componentType).c_str(),
                fourCharText(d.componentSubType).c_str(), fourCharText(d.componentManufacturer).c_str(), hosted.name);
    const long version = unit->version();
    // Major sits above bit 16, with one byte each for the two lower numbers: 133633 is 0x00020A01
    // and prints as 2.10.1.
    std::printf("version    %ld.%ld.%ld (%ld)\n", version >> 16, (version >> 8) & 0xFF, version & 0xFF, version);
    AudioUnitParameterInfo info{};
    // The zero before info is the parameter ID, passed as the element. A refusal skips the whole
    // parameter line without failing the command.
    if (unit->getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, info) == noErr) {
        float value = 0.0f;
        unit->getParameter(0, kAudioUnitScope_Global, 0, value);
        std::printf("parameter  0 \"%s\" %g..%g default %g, now %g, flags 0x%08X\n", info.name,
                    static_cast<double>(info.minValue), static_cast<double>(info.maxValue),
                    static_cast<double>(info.defaultValue), static_cast<double>(value), info.flags);
    }
    // Shown as -1 when a query fails without writing, which keeps a failed query distinct from a
    // true zero.
    Float64 latency = -1.0;
    Float64 tail = -1.0;
    unit->getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
    unit->getProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail);
    std::printf("latency    %g s\ntail       %g s\n", latency, tail);
    return 0;
}

// Constructed with the program's static objects; nothing else in this file refers to runInfo,
// which is reached through the pointer given here.
const tavelmorine::command_line::CommandRegistration kInfo{{
    "info",
    "COMPONENT",
    "Prints what the unit tells a host: component codes and name, version, parameter, latency and tail.",
    &runInfo,
}};

}  // namespace

}  // namespace auhost
