// class-info: the saved dictionary restores the parameter into the same
// and another instance, initialized or not; dictionaries that are not this
// unit's, or are not dictionaries, are refused and change nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

// Saves a unit's state, restores it into that unit and into a second, initialized one, then offers
// the first unit a row of states it must refuse. Those states are mostly altered copies of the
// saved dictionary, made here by copying the known keys that are present and then replacing one,
// or removing it when the value is null. The copy retains its values, and the caller must release
// the copy. Before each restore the parameter is set away from the saved value, so a restore that
// does nothing and one that wrongly takes effect both show.
CFMutableDictionaryRef edited(CFDictionaryRef saved, const char* key, CFTypeRef value) {
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Copy the standard keys one by one: the stand-in has no copy call.
    for (const char* name : {"version", "type", "subtype", "manufacturer", "data", "name"}) {
        CFStringRef k = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        const void* v = CFDictionaryGetValue(saved, k);
        if (v != nullptr) CFDictionarySetValue(copy, k, v);
        CFRelease(k);
    }
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    if (value == nullptr)
        CFDictionaryRemoveValue(copy, k);
    else
        CFDictionarySetValue(copy, k, value);
    CFRelease(k);
    return copy;
}

// CFNumberCreate copies the value out of the address it is given, so pointing at the by-value
// argument is fine. The caller releases the result.
CFNumberRef number(SInt32 value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

CaseResult runClassInfo(CheckContext& context) {
    // 0.8125 is 13/16, which a float holds exactly, so the equality checks below need no
    // tolerance.
    const float kSaved = 0.8125f;
    const float kBefore = 0.3f;
    DrivenUnit first(*context.component);
    HostedAudioUnit& unit = first.unit();
    std::string wrong;
    auto require = [&](bool holds, const std::string& what) {
        if (!holds && wrong.empty()) wrong = what;
    };
    float value = 0.0f;
    unit.setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, kSaved);
    CFPropertyListRef saved = nullptr;
    require(unit.saveClassInfo(saved) == noErr && saved != nullptr, "the state is not saved");
    // The null test must come first, as CFGetTypeID may not be called on null. Everything below
    // casts the state to a dictionary, so this ends the case instead of just noting a failure.
    if (saved == nullptr || CFGetTypeID(saved) != CFDictionaryGetTypeID())
        return passIf(false, "the saved state is not a dictionary");
    // Without this change the parameter would still hold 0.8125, and a restore that did nothing
    // would pass.
    unit.setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, kBefore);
    require(unit.restoreClassInfo(saved) == noErr, "restore into the same instance refused");
    unit.getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value);
    require(value == kSaved, "restored " + std::to_string(value) + " into the same instance");
    int roundTrips = 1;
    DrivenUnit second(*context.component);
    require(second.start(512) == noErr, "initialize refused");
    require(second.unit().restoreClassInfo(saved) == noErr, "restore into an initialized instance refused");
    second.unit().getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value);
    require(value == kSaved, "restored " + std::to_string(value) + " into another instance");
    ++roundTrips;

    const auto dictionary = static_cast<CFDictionaryRef>(saved);
    const CFNumberRef one = number(1);
    const CFNumberRef otherCode = number(0x41424344);
    const CFStringRef text = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    // owned marks the states created just for the table, which the release loop frees. The plain
    // number is not owned here because it is released by its own name further down; freeing it in
    // both places would release it twice.
    struct Bad {
        const char* what;
        CFTypeRef state;
        bool owned;
    };
    // Each edited copy differs from the good dictionary in a single key, so an acceptance points
    // at the check of that key. The first entry is no dictionary at all.
    const Bad bad[] = {
        {"a number for a dictionary", one, false},
        {"no version", edited(dictionary, "version", nullptr), true},
        {"version 1", edited(dictionary, "version", one), true},
        {"version as text", edited(dictionary, "version", text), true},
        {"another subtype", edited(dictionary, "subtype", otherCode), true},
        {"no manufacturer", edited(dictionary, "manufacturer", nullptr), true},
        {"another manufacturer", edited(dictionary, "manufacturer", otherCode), true},
        {"data that is text", edited(dictionary, "data", text), true},
    };
    int refused = 0;
    for (const Bad& b : bad) {
        // Set again for every entry, so a change made by one bad state is not blamed on the next.
        // The saved state was taken at 0.8125, so a restore that takes effect moves the value off
        // 0.3.
        unit.setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, kBefore);
        const OSStatus result = unit.restoreClassInfo(b.state);
        unit.getParameter(expected::kAsymID, kAudioUnitScope_Global, 0, value);
        // Counted apart from require, which remembers only the first failure; the figures can then
        // say how many of the 8 were refused.
        if (result != noErr) ++refused;
        require(result != noErr, std::string(b.what) + " accepted");
        require(value == kBefore, std::string(b.what) + " changed the parameter to " + std::to_string(value));
    }
    // The edited copies hold their own references to the values put in them, so they and the
    // shared number and text objects can be released in either order.
    for (const Bad& b : bad)
        if (b.owned) CFRelease(b.state);
    CFRelease(one);
    CFRelease(otherCode);
    CFRelease(text);
    CFRelease(saved);
    char figures[300];
    std::snprintf(figures, sizeof figures, "%d round trips of %g; %d of %zu bad dictionaries refused, none changed "
                  "the parameter%s%s", roundTrips, static_cast<double>(kSaved), refused, std::size(bad),
                  wrong.empty() ? "" : "; wrong: ", wrong.c_str());
    return passIf(wrong.empty(), figures);
}

}  // namespace

const CheckCase kClassInfoCase{"class-info", "the saved dictionary round trips; bad dictionaries are refused",
                               runClassInfo};

}  // namespace auhost::check
