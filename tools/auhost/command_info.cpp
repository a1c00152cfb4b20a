// auhost info COMPONENT: what the unit tells a host about itself.
#include <cstdio>

#include "au_host.h"
#include "commands.h"
#include "effect_info.h"

namespace auhost {

// Returns 2 for wrong usage, 1 when the component cannot be loaded or opened, and 0 otherwise,
// even if single queries fail.
int commandInfo(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: auhost info COMPONENT.so\n");
        return 2;
    }
    std::string error;
    auto component = LoadedComponent::load(arguments[0], tavelmorine::info::au::kEntryName, tavelmorineDescription(), error);
    if (!component) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Declared after component, so it is destroyed first and closes while the component's code is
    // still loaded.
    std::unique_ptr<HostedAudioUnit> unit;
    if (OSStatus result = HostedAudioUnit::open(*component, unit)) {
        std::fprintf(stderr, "open failed: %d\n", static_cast<int>(result));
        return 1;
    }
    const ComponentDescription& d = component->description();
    std::printf("component  %s %s %s  \"%s\"\n", fourCharText(d.componentType).c_str(),
                fourCharText(d.componentSubType).c_str(), fourCharText(d.componentManufacturer).c_str(),
                tavelmorine::info::au::kComponentName);
    const long version = unit->version();
    // The version packs major, minor and bug-fix numbers into 16, 8 and 8 bits: 66051 is
    // 0x00010203 and prints as 1.2.3.
    std::printf("version    %ld.%ld.%ld (%ld)\n", version >> 16, (version >> 8) & 0xFF, version & 0xFF, version);
    AudioUnitParameterInfo info{};
    // For this property the element argument carries the parameter ID, here 0. If the unit refuses
    // it, the parameter line is left out.
    if (unit->getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, info) == noErr) {
        float value = 0.0f;
        unit->getParameter(0, kAudioUnitScope_Global, 0, value);
        std::printf("parameter  0 \"%s\" %g..%g default %g, now %g, flags 0x%08X\n", info.name,
                    static_cast<double>(info.minValue), static_cast<double>(info.maxValue),
                    static_cast<double>(info.defaultValue), static_cast<double>(value), info.flags);
    }
    // The results of these two queries are not checked. The negative start values stay visible in
    // the output if a query writes nothing, since a real latency or tail is not below zero.
    Float64 latency = -1.0;
    Float64 tail = -1.0;
    unit->getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
    unit->getProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail);
    std::printf("latency    %g s\ntail       %g s\n", latency, tail);
    return 0;
}

}  // namespace auhost
