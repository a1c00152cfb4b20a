// parameter-info: the one parameter as a host reads it (name, range,
// default, unit, flags), a new instance holding the default, other IDs and
// scopes refused, no value strings, and the latency and tail.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

// Reads what the unit says about its parameter and holds it against the expected constants, then
// checks that the unit behaves as it says. Description, values and refusals are checked on a unit
// not yet initialized; latency and tail are read after start. Checks go on after a failure, but
// only the first is reported, next to the values that were read.
CaseResult runParameterInfo(CheckContext& context) {
    DrivenUnit driven(*context.component);
    HostedAudioUnit& unit = driven.unit();
    std::string wrong;
    auto require = [&](bool holds, const std::string& what) {
        if (!holds && wrong.empty()) wrong = what;
    };
    AudioUnitParameterInfo info{};
    const OSStatus result =
        unit.getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, expected::kAsymID, info);
    require(result == noErr, "parameter info answered " + std::to_string(result));
    // The name is a fixed-size array that may be filled to the end without a terminator, so both
    // the comparison and the printing are bounded by its size.
    require(std::strncmp(info.name, expected::kAsymName, sizeof info.name) == 0,
            std::string("name \"") + std::string(info.name, strnlen(info.name, sizeof info.name)) + "\"");
    require(info.minValue == expected::kAsymMinimum, "minimum " + std::to_string(info.minValue));
    require(info.maxValue == expected::kAsymMaximum, "maximum " + std::to_string(info.maxValue));
    require(info.defaultValue == expected::kAsymDefault, "default " + std::to_string(info.defaultValue));
    require(info.unit == expected::kAsymUnit, "unit " + std::to_string(info.unit));
    require(info.flags == expected::kAsymFlags, "flags " + std::to_string(info.flags));
    // Tests the unit's own three numbers against each other, independently of the expected
    // constants.
    require(info.defaultValue >= info.minValue && info.defaultValue <= info.maxValue, "default outside the range");
    float value = -1.0f;
    require(unit.getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value) == noErr, "get parameter refused");
    // Compared with the default the unit reported, not with the expected one, so a unit that
    // contradicts itself is caught here.
    require(value == info.defaultValue, "a new instance holds " + std::to_string(value) + ", not the default it claims");
    // Both ends of the range must be accepted, and the value read back must be exactly the one
    // set. 0.3 has no exact binary form, so a detour through a coarser representation would be
    // likely to show.
    for (float set : {expected::kAsymMinimum, expected::kAsymMaximum, 0.3f}) {
        require(unit.setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, set) == noErr, "set parameter refused");
        unit.getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value);
        require(value == set, "set " + std::to_string(set) + ", read " + std::to_string(value));
    }
    AudioUnitParameterInfo other{};
    // For this property the element argument carries the parameter ID, so adding 1 asks for a
    // different parameter rather than another element.
    require(unit.getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, expected::kAsymID + 1, other) ==
                kAudioUnitErr_InvalidParameter,
            "info for another ID not refused");
    require(unit.getParameter(expected::kAsymID + 1, kAudioUnitScope_Global, 0, value) == kAudioUnitErr_InvalidParameter,
            "another ID's value not refused");
    UInt32 size = 0;
    Boolean writable = false;
    // The exact code matters: the property must be reported as not existing for this parameter,
    // not as an existing but empty list.
    require(unit.propertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, expected::kAsymID,
                              size, writable) == kAudioUnitErr_InvalidProperty,
            "value strings offered for a continuous parameter");
    require(driven.start(512) == noErr, "initialize refused");
    // Starts at a value no real latency or tail can have, so an answer that was never written
    // stands out in the figures as -1.
    Float64 latency = -1.0;
    Float64 tail = -1.0;
    require(unit.getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency) == noErr &&
                latency == expected::kLatency,
            "latency " + std::to_string(latency));
    require(unit.getProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail) == noErr &&
                tail == expected::kTailTime,
            "tail " + std::to_string(tail));
    char figures[400];
    // The precision argument limits how much of the name is read, for the same reason as in the
    // comparison above.
    std::snprintf(figures, sizeof figures, "\"%.*s\" %g..%g default %g unit %u flags 0x%08X; latency %g s, tail %g s%s%s",
                  static_cast<int>(strnlen(info.name, sizeof info.name)), info.name, static_cast<double>(info.minValue),
                  static_cast<double>(info.maxValue), static_cast<double>(info.defaultValue),
                  static_cast<unsigned>(info.unit), info.flags, latency, tail, wrong.empty() ? "" : "; wrong: ",
                  wrong.c_str());
    return passIf(wrong.empty(), figures);
}

}  // namespace

const CheckCase kParameterInfoCase{"parameter-info",
                                   "the parameter's name, range, default, unit and flags; others refused",
                                   runParameterInfo};

}  // namespace auhost::check
