// The component's protocol, driven through TavelmorineEntry the way the
// Component Manager and a host drive it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>

#include "au_fixture.h"
#include "test_hooks.h"

namespace {

// The one parameter ID the unit accepts; the tests below use ID 1 as one it must refuse.
constexpr AudioUnitParameterID kAsym = 0;

// Runs nm through a shell and keeps its third column, the symbol name, one per line with a newline
// after each. If the pipe can't be opened the text is empty, which fails the comparison with the
// expected list.
std::string definedExports(const char* path) {
    const std::string command = std::string("nm -D --defined-only ") + path + " | awk '{print $3}'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    // A name longer than the buffer arrives in pieces, which the += below joins again.
    char line[256];
    while (pipe && std::fgets(line, sizeof line, pipe)) text += line;
    if (pipe) pclose(pipe);
    return text;
}

// A ComponentParameters record with room for a few arguments.
struct RawCall {
    // get() reinterprets this struct, so field order and sizes must match ComponentParameters: 1 +
    // 1 + 2 + 4 bytes put params at byte 8.
    UInt8 flags = 0;
    UInt8 paramSize = 0;
    SInt16 what = 0;
    UInt32 padding = 0;
    long params[6] = {};
    ComponentParameters* get() { return reinterpret_cast<ComponentParameters*>(this); }
};

// Calls the entry point directly with a storage handle the test picks, so a test can send
// selectors and missing instances that the hosted unit's own methods would not produce.
OSStatus callEntry(const auhost::LoadedComponent& component, RawCall& call, Handle storage) {
    return component.entry()(call.get(), storage);
}

}  // namespace

TEST(AudioUnitBinary, ExportsOnlyTheEntryPoint) {
    // The whole text is compared, so one more exported symbol adds a line and fails the test.
    EXPECT_EQ(definedExports(TAVELMORINE_AU_PATH), "TavelmorineEntry\n");
}

TEST_F(AudioUnitTest, AsymIsHalfRightAfterOpen) {
    float value = -1.0f;
    ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 0.5f);
}

TEST_F(AudioUnitTest, ParameterInfoDescribesAsym) {
    AudioUnitParameterInfo info;
    // The fill makes unwritten bytes recognisable: whatever still reads 0xAB after the call was
    // left alone by the unit.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(unit->getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kAsym, info), noErr);
    // This is 0xC0000000, which a refused query also leaves in flags, plus 0x08000000, which
    // appears only when the parameter is described.
    EXPECT_EQ(info.flags, 0xC8000000u);
    EXPECT_EQ(std::memcmp(info.name, "Asym", 5), 0);  // with its NUL
    EXPECT_EQ(static_cast<unsigned char>(info.name[5]), 0xAB) << "wrote past the text";
    ASSERT_NE(info.cfNameString, nullptr);
    char name[16];
    ASSERT_TRUE(CFStringGetCString(info.cfNameString, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Asym");
    EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Generic);
    EXPECT_EQ(info.minValue, 0.0f);
    EXPECT_EQ(info.maxValue, 1.0f);
    EXPECT_EQ(info.defaultValue, 0.5f);
    // Four fill bytes as one integer, 0xABABABAB, to compare with the field as it was before the
    // call.
    UInt32 untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(info.clumpID, untouched) << "clumpID is not written";
}

TEST_F(AudioUnitTest, ParameterInfoRefusesOtherParameters) {
    struct Case {
        AudioUnitScope scope;
        AudioUnitParameterID id;
    };
    // One case has the right scope with a wrong ID, the other the right ID with a wrong scope, so
    // each check is exercised alone.
    for (const Case c : {Case{kAudioUnitScope_Global, 1}, Case{kAudioUnitScope_Input, 0}}) {
        AudioUnitParameterInfo info;
        std::memset(&info, 0xAB, sizeof info);
        AudioUnitParameterInfo before = info;
        EXPECT_EQ(unit->getProperty(kAudioUnitProperty_ParameterInfo, c.scope, c.id, info),
                  kAudioUnitErr_InvalidParameter);
        // A refusal still writes flags, replacing the 0xABABABAB fill, while the name fields
        // checked next must keep theirs.
        EXPECT_EQ(info.flags, 0xC0000000u) << "scope " << c.scope << " id " << c.id;
        EXPECT_EQ(std::memcmp(info.name, before.name, sizeof info.name), 0);
        EXPECT_EQ(std::memcmp(&info.cfNameString, &before.cfNameString, sizeof info.cfNameString), 0);
    }
}

TEST_F(AudioUnitTest, ParameterValueStringsAreRefused) {
    UInt32 size = 0;
    Boolean writable = false;
    EXPECT_EQ(unit->propertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, kAsym, size,
                                 writable),
              kAudioUnitErr_InvalidProperty);
    // A marker that is only compared and never dereferenced; it shows that the refused call did
    // not write its output.
    CFArrayRef strings = reinterpret_cast<CFArrayRef>(0x1234);
    EXPECT_EQ(unit->getProperty(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, kAsym, strings),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(strings, reinterpret_cast<CFArrayRef>(0x1234));
}

TEST_F(AudioUnitTest, VersionSelectorAnswers65536) {
    // 65536 is 0x10000. The value is asked for twice, through the hosted unit and then through a
    // hand-built record, and both routes must agree.
    EXPECT_EQ(unit->version(), 65536);
    RawCall call;
    call.what = kComponentVersionSelect;
    // The instance travels as the first argument in the record, while its storage is handed over
    // separately as the entry's second argument.
    call.params[0] = reinterpret_cast<long>(unit->unit());
    EXPECT_EQ(callEntry(*component, call, GetComponentInstanceStorage(unit->unit())), 65536);
}

TEST_F(AudioUnitTest, LatencyAndTailAreZeroAtEveryRate) {
    for (const Float64 rate : {44100.0, 96000.0, 22050.0}) {
        ASSERT_EQ(unit->setProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, rate), noErr);
        // Starting from -1 means a call that returns noErr without writing anything still fails
        // the checks for zero.
        Float64 latency = -1.0;
        Float64 tail = -1.0;
        ASSERT_EQ(unit->getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
        ASSERT_EQ(unit->getProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail), noErr);
        EXPECT_EQ(latency, 0.0) << rate;
        EXPECT_EQ(tail, 0.0) << rate;
        // -0.0 compares equal to 0.0, so the sign needs a check of its own.
        EXPECT_FALSE(std::signbit(latency));
    }
}

TEST_F(AudioUnitTest, AsymStoresWhatTheHostSets) {
    // 1.5 lies above the maximum of 1.0 that the parameter info reports; the unit must store it as
    // given, without clamping.
    ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 1.5f), noErr);
    float value = 0.0f;
    ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 1.5f);
    // Other IDs and scopes are refused and change nothing.
    EXPECT_EQ(unit->setParameter(1, kAudioUnitScope_Global, 0, 0.1f), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit->setParameter(0, kAudioUnitScope_Input, 0, 0.1f), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit->getParameter(1, kAudioUnitScope_Global, 0, value), kAudioUnitErr_InvalidParameter);
    // A scope number the unit does not know gives a different error from the input scope, which is
    // known but has no such parameter.
    EXPECT_EQ(unit->getParameter(0, 9, 0, value), kAudioUnitErr_InvalidScope);
    // Read again after the refusals: a refused set that had stored its 0.1 anyway would show here.
    ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 1.5f);
}

TEST_F(AudioUnitTest, UnknownSelectorAndMissingInstanceAreRefused) {
    RawCall call;
    call.what = 0x0C;  // unassigned
    call.params[0] = reinterpret_cast<long>(unit->unit());
    EXPECT_EQ(callEntry(*component, call, GetComponentInstanceStorage(unit->unit())), badComponentSelector);
    RawCall open;
    open.what = kComponentOpenSelect;
    // Both places an instance could come from are empty: params is all zeros and the storage
    // handle is null.
    EXPECT_EQ(callEntry(*component, open, nullptr), paramErr) << "open without an instance";
}

// ---- class info

namespace {

// Looks up a borrowed value, so only the key is released. A missing or non-numeric entry records a
// failure and returns -12345, and the test carries on.
SInt32 numberFor(CFDictionaryRef dictionary, const char* key) {
    const CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(dictionary, keyString);
    CFRelease(keyString);
    SInt32 number = -12345;
    // The order matters: null is ruled out before CFGetTypeID reads the object, and the type
    // before the cast to CFNumberRef.
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        ADD_FAILURE() << "no number for " << key;
    return number;
}

// A mutable copy of a saved state with one key changed or removed.
CFMutableDictionaryRef editedState(CFDictionaryRef saved, const char* key, CFTypeRef value) {
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The saved state must hold all six keys, since each lookup result goes straight into the
    // copy. The copy retains its values, so it stays valid independently of the saved dictionary.
    for (const char* name : {"version", "type", "subtype", "manufacturer", "data", "name"}) {
        const CFStringRef keyString = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        CFDictionarySetValue(copy, keyString, CFDictionaryGetValue(saved, keyString));
        CFRelease(keyString);
    }
    // The edited key need not be one of the six: "part", for instance, is added as a seventh
    // entry.
    const CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    if (value) {
        CFDictionarySetValue(copy, keyString, value);
    } else {
        CFDictionaryRemoveValue(copy, keyString);
    }
    CFRelease(keyString);
    // The caller owns the copy and must release it.
    return copy;
}

// The caller owns the returned number and must release it.
CFNumberRef number(SInt32 value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

}  // namespace

TEST_F(AudioUnitTest, ClassInfoHoldsTheStandardKeys) {
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit->saveClassInfo(state), noErr);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(CFGetTypeID(state), CFDictionaryGetTypeID());
    const auto dictionary = static_cast<CFDictionaryRef>(state);
    EXPECT_EQ(numberFor(dictionary, "version"), 0);
    // The codes are stored as signed 32-bit numbers, so they are cast back to the unsigned OSType
    // before comparing.
    EXPECT_EQ(static_cast<OSType>(numberFor(dictionary, "type")), tavelmorine::info::au::kComponentType);
    EXPECT_EQ(static_cast<OSType>(numberFor(dictionary, "subtype")), tavelmorine::info::au::kComponentSubType);
    EXPECT_EQ(static_cast<OSType>(numberFor(dictionary, "manufacturer")), tavelmorine::info::au::kComponentManufacturer);
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 6) << "no render-quality, cpu-load or element-name";

    const auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, CFSTR("data")));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    // Five big-endian 32-bit words: scope 0, element 0, one pair, then the pair itself, parameter
    // ID 0 and the float 0x3F000000, which is 0.5.
    const UInt8 expected[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x3F, 0, 0, 0};
    ASSERT_EQ(CFDataGetLength(data), 20);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), expected, sizeof expected), 0);

    const auto name = static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("name")));
    char text[32];
    ASSERT_TRUE(CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "Untitled");
    CFRelease(state);
}

TEST_F(AudioUnitTest, ClassInfoRoundTrip) {
    // 0.8125 is 13/16 and exact in binary, so the restored value can be compared with plain
    // equality.
    ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 0.8125f), noErr);
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit->saveClassInfo(state), noErr);
    // Moves the parameter away from the saved value, so that only a working restore can bring
    // 0.8125 back.
    ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 0.25f), noErr);
    ASSERT_EQ(unit->restoreClassInfo(state), noErr);
    float value = 0.0f;
    ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 0.8125f);

    // Into another instance, initialized this time.
    std::unique_ptr<auhost::HostedAudioUnit> other;
    ASSERT_EQ(auhost::HostedAudioUnit::open(*component, other), noErr);
    ASSERT_EQ(other->initialize(), noErr);
    ASSERT_EQ(other->restoreClassInfo(state), noErr);
    ASSERT_EQ(other->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 0.8125f);
    CFRelease(state);
}

TEST_F(AudioUnitTest, ClassInfoRestoreRefusals) {
    CFPropertyListRef saved = nullptr;
    ASSERT_EQ(unit->saveClassInfo(saved), noErr);
    const auto savedDictionary = static_cast<CFDictionaryRef>(saved);
    // The state holds 0.5; each refused restore must leave the 0.3 set below.
    const CFNumberRef versionOne = number(1);
    const CFNumberRef otherCode = number(0x41424344);
    const CFStringRef text = CFSTR("x");
    // The saved state with key set to value (removed for null); no key: value
    // itself is the state.
    struct Case {
        const char* what;
        const char* key;
        CFTypeRef value;
    };
    const Case cases[] = {
        {"not a dictionary", nullptr, versionOne},
        {"a part entry", "part", versionOne},
        {"no version", "version", nullptr},
        {"version 1", "version", versionOne},
        {"version as text", "version", text},
        {"no subtype", "subtype", nullptr},
        {"another subtype", "subtype", otherCode},
        {"no manufacturer", "manufacturer", nullptr},
        {"another manufacturer", "manufacturer", otherCode},
        {"data that is not data", "data", text},
        {"a name that is not text", "name", versionOne},
    };
    for (const Case& c : cases) {
        // With a key, the state is a fresh copy owned by this loop; without one it is the borrowed
        // versionOne. The release below is conditional for that reason.
        const CFTypeRef state = c.key ? editedState(savedDictionary, c.key, c.value) : c.value;
        // Set anew for each case, so a value changed by one case can't affect the next.
        ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 0.3f), noErr);
        EXPECT_EQ(unit->restoreClassInfo(state), kAudioUnitErr_InvalidPropertyValue) << c.what;
        if (c.key) CFRelease(state);
        float value = 0.0f;
        ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
        // For the bad name the data entry is still valid and holds 0.5, so 0.3 here also shows
        // that the name is checked before any data is applied.
        EXPECT_EQ(value, 0.3f) << c.what;
    }

    // "type" is not compared.
    CFMutableDictionaryRef otherType = editedState(savedDictionary, "type", otherCode);
    // The restore succeeds despite the foreign type code, and the value moves from the loop's last
    // 0.3 to the saved 0.5.
    EXPECT_EQ(unit->restoreClassInfo(otherType), noErr);
    float value = 0.0f;
    ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 0.5f);
    CFRelease(otherType);
    CFRelease(versionOne);
    CFRelease(otherCode);
    CFRelease(saved);
}

TEST_F(AudioUnitTest, ClassInfoDataIsReadOnlyAsFarAsItGoes) {
    CFPropertyListRef saved = nullptr;
    ASSERT_EQ(unit->saveClassInfo(saved), noErr);
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        float expected;
    };
    // The words are scope, element, pair count, ID and value; 0x3F400000 is 0.75. Eighteen bytes
    // end halfway through the value, so that pair is dropped. A count of 9 with one whole pair
    // present applies that pair and stops. Element 7 and ID 5 match nothing and change nothing.
    const Case cases[] = {
        {"two records, global 0 then 0.75", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x3F, 0x40, 0, 0}, 0.75f},
        {"cut inside the pair", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x3F, 0x40}, 0.3f},
        {"count beyond the bytes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0x3F, 0x40, 0, 0}, 0.75f},
        {"a missing element first", {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0x3F, 0x40, 0, 0}, 0.3f},
        {"an unknown ID only", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0x3F, 0x40, 0, 0}, 0.3f},
        {"empty", {}, 0.3f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(unit->setParameter(kAsym, kAudioUnitScope_Global, 0, 0.3f), noErr);
        const CFDataRef data = CFDataCreate(nullptr, c.bytes.data(), static_cast<CFIndex>(c.bytes.size()));
        CFMutableDictionaryRef state = editedState(static_cast<CFDictionaryRef>(saved), "data", data);
        // Short or unmatched data is not an error: the restore answers noErr and applies what it
        // can, unlike an entry of the wrong type, which is refused.
        EXPECT_EQ(unit->restoreClassInfo(state), noErr) << c.what;
        float value = 0.0f;
        ASSERT_EQ(unit->getParameter(kAsym, kAudioUnitScope_Global, 0, value), noErr);
        EXPECT_EQ(value, c.expected) << c.what;
        CFRelease(state);
        CFRelease(data);
    }
    CFRelease(saved);
}

// ---- open, close and memory

TEST(AudioUnitOpen, AllocationFailureDuringOpenIsReportedAndLeavesTheLockFree) {
    std::string error;
    const auhost::HostedComponent hosted = auhost::hostedComponent();
    auto component = auhost::LoadedComponent::load(TAVELMORINE_AU_PATH, hosted.entryName, hosted.description, error);
    ASSERT_TRUE(component) << error;
    // Fail the first, second, ... allocation of an open until one succeeds:
    // every failure point must answer -108 and leave nothing behind.
    long failures = 0;
    for (long failAt = 0; failAt < 1000; ++failAt) {
        // Taken before each attempt, so a leak is pinned to the allocation whose failure caused
        // it.
        const long liveBefore = hooks::liveAllocations();
        ComponentInstance instance = nullptr;
        // The argument is how many allocations may still succeed: 0 fails the first, 1 the second.
        hooks::failAllocationAfter(failAt);
        const OSErr result = OpenAComponent(component->component(), &instance);
        // Disarmed straight after the open, before the checks below can allocate anything
        // themselves.
        hooks::failAllocationAfter(-1);
        // Success means the open made no more than failAt allocations, so every failure point has
        // been tried.
        if (result == noErr) {
            ASSERT_EQ(CloseComponent(instance), noErr);
            break;
        }
        ++failures;
        ASSERT_EQ(result, memFullErr) << "failing allocation " << failAt;
        EXPECT_EQ(hooks::liveAllocations(), liveBefore) << "failing allocation " << failAt;
    }
    EXPECT_GE(failures, 3) << "the open path allocates the object, its elements and its storage";

    // The open lock is free: an open on another thread completes.
    auto later = std::async(std::launch::async, [&] {
        ComponentInstance instance = nullptr;
        const OSErr result = OpenAComponent(component->component(), &instance);
        if (result == noErr) CloseComponent(instance);
        return result;
    });
    // The wait is bounded so that a lock left held by a failed open is reported after ten seconds.
    ASSERT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "open lock still held";
    EXPECT_EQ(later.get(), noErr);
}

TEST(AudioUnitOpen, CloseReleasesEverything) {
    std::string error;
    const auhost::HostedComponent hosted = auhost::hostedComponent();
    auto component = auhost::LoadedComponent::load(TAVELMORINE_AU_PATH, hosted.entryName, hosted.description, error);
    ASSERT_TRUE(component) << error;
    for (const bool initialize : {false, true}) {
        // Counted after the component is loaded, so what loading allocated is part of the
        // baseline.
        const long liveBefore = hooks::liveAllocations();
        std::unique_ptr<auhost::HostedAudioUnit> unit;
        ASSERT_EQ(auhost::HostedAudioUnit::open(*component, unit), noErr);
        if (initialize) {
            ASSERT_EQ(unit->initialize(), noErr);
        }
        // Saving and restoring is included so that anything the unit keeps from either must also
        // be gone after the close.
        CFPropertyListRef state = nullptr;
        ASSERT_EQ(unit->saveClassInfo(state), noErr);
        ASSERT_EQ(unit->restoreClassInfo(state), noErr);
        CFRelease(state);
        // Guards the final comparison: if the hook counted nothing, the two totals would be equal
        // without proving a release.
        EXPECT_GT(hooks::liveAllocations(), liveBefore);
        ASSERT_EQ(unit->close(), noErr);
        // The wrapper is destroyed before counting, so nothing it holds can appear as a leak.
        unit.reset();
        EXPECT_EQ(hooks::liveAllocations(), liveBefore) << (initialize ? "initialized" : "uninitialized");
    }
}
