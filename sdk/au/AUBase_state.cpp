// The class-info dictionary: what SaveState writes and RestoreState accepts.
// "data" holds, for the global, input and output scopes in that order, one
// record per element with parameters: scope, element, count, then ID and
// value pairs, every word big-endian.
#include <cstring>
#include <vector>

#include "AUBase.h"

namespace {

// Highest byte first, whatever the machine's own order: 0x01020304 is appended as 01 02 03 04.
void appendBigEndian(std::vector<UInt8>& data, UInt32 word) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<UInt8>(word >> shift));
}

// Each byte is widened before its shift; a plain UInt8 would become a signed int, and a first byte
// of 0x80 or more would be shifted into its sign bit.
UInt32 readBigEndian(const UInt8* bytes) {
    return (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | UInt32{bytes[3]};
}

CFObject<CFStringRef> makeKey(const char* text) {
    return CFObject<CFStringRef>::Created(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8));
}

void setValue(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value) {
    // Keys of our own making: a saved state may outlive this module.
    const CFObject<CFStringRef> keyString = makeKey(key);
    CFDictionarySetValue(dictionary, keyString.get(), value);
    // CFDictionarySetValue returns no status, so looking the key up again is the way to notice
    // that the entry was not stored.
    if (!CFDictionaryContainsKey(dictionary, keyString.get())) throw std::bad_alloc();
}

// Four-character codes pass through here as signed numbers; RestoreState casts them back to OSType
// before comparing, so codes with the top bit set survive the trip.
void setNumber(CFMutableDictionaryRef dictionary, const char* key, SInt32 value) {
    const auto number = CFObject<CFNumberRef>::Created(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
    setValue(dictionary, key, number.get());
}

// False when the key is missing, the entry is not a number, or the number does not fit 32 bits
// without loss. Callers treat all three as an invalid state.
bool getNumber(CFDictionaryRef dictionary, CFStringRef key, SInt32& value) {
    const void* found = CFDictionaryGetValue(dictionary, key);
    return found != nullptr && CFGetTypeID(found) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt32Type, &value);
}

struct RestoredValue {
    AUElement* element;
    AudioUnitParameterID id;
    AudioUnitParameterValue value;
};

}  // namespace

// Appends 12 bytes of header and 8 bytes per parameter for each element, so one with 2 parameters
// takes 28 bytes. IDs are taken to run from 0 to count - 1, as UseIndexedParameters lays them out.
void AUBase::WriteParameterData(std::vector<UInt8>& data, AudioUnitScope scope) {
    AUScope& elements = GetScope(scope);
    for (UInt32 index = 0; index < elements.GetNumberOfElements(); ++index) {
        const AUElement* element = elements.GetElement(index);
        const UInt32 count = element->GetNumberOfParameters();
        // No record is written for an empty element. The element number in each header keeps the
        // later ones identifiable despite the gap.
        if (count == 0) continue;
        appendBigEndian(data, scope);
        appendBigEndian(data, index);
        appendBigEndian(data, count);
        for (AudioUnitParameterID id = 0; id < count; ++id) {
            const AudioUnitParameterValue value = element->GetParameter(id);
            UInt32 bits;
            // Copies the float's bit pattern, so the exact value is kept: 1.0 is stored as 3F 80
            // 00 00.
            std::memcpy(&bits, &value, sizeof bits);
            appendBigEndian(data, id);
            appendBigEndian(data, bits);
        }
    }
}

// The dictionary stays owned by its wrapper until the last step, so an exception on the way frees
// it and leaves outData untouched.
OSStatus AUBase::SaveState(CFPropertyListRef* outData) {  // any thread, not during render
    const ComponentDescription description = GetComponentDescription();
    auto dictionary = CFObject<CFMutableDictionaryRef>::Created(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    setNumber(dictionary.get(), "version", 0);
    setNumber(dictionary.get(), "type", static_cast<SInt32>(description.componentType));
    setNumber(dictionary.get(), "subtype", static_cast<SInt32>(description.componentSubType));
    setNumber(dictionary.get(), "manufacturer", static_cast<SInt32>(description.componentManufacturer));

    std::vector<UInt8> bytes;
    WriteParameterData(bytes, kAudioUnitScope_Global);
    WriteParameterData(bytes, kAudioUnitScope_Input);
    WriteParameterData(bytes, kAudioUnitScope_Output);
    const auto data = CFObject<CFDataRef>::Created(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
    setValue(dictionary.get(), "data", data.get());
    setValue(dictionary.get(), "name", mPresentPresetName.get());

    *outData = dictionary.release();  // the host releases it
    return noErr;
}

// Works in two passes: the first checks the identity and the entry types and collects parameter
// values, the second applies them. Refusals happen only in the first, while the unit is still
// unchanged. The saved type is not compared; subtype and manufacturer decide.
OSStatus AUBase::RestoreState(CFPropertyListRef plist) {  // any thread, not during render
    if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    const auto dictionary = static_cast<CFDictionaryRef>(plist);
    if (CFDictionaryContainsKey(dictionary, CFSTR("part"))) return kAudioUnitErr_InvalidPropertyValue;

    SInt32 version = 0;
    if (!getNumber(dictionary, CFSTR("version"), version) || version != 0) return kAudioUnitErr_InvalidPropertyValue;
    const ComponentDescription description = GetComponentDescription();
    SInt32 subtype = 0;
    SInt32 manufacturer = 0;
    if (!getNumber(dictionary, CFSTR("subtype"), subtype) ||
        static_cast<OSType>(subtype) != description.componentSubType)
        return kAudioUnitErr_InvalidPropertyValue;
    if (!getNumber(dictionary, CFSTR("manufacturer"), manufacturer) ||
        static_cast<OSType>(manufacturer) != description.componentManufacturer)
        return kAudioUnitErr_InvalidPropertyValue;

    // Entries of the wrong type are refused as a whole rather than read as
    // something they are not.
    const void* data = CFDictionaryGetValue(dictionary, CFSTR("data"));
    if (data != nullptr && CFGetTypeID(data) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    const void* name = CFDictionaryGetValue(dictionary, CFSTR("name"));
    if (name != nullptr && CFGetTypeID(name) != CFStringGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;

    // Read everything first, then apply: a restore changes all or nothing.
    std::vector<RestoredValue> values;
    // A state without data is accepted and leaves the parameters as they are.
    if (data != nullptr) {
        const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(data));
        const auto length = static_cast<std::size_t>(CFDataGetLength(static_cast<CFDataRef>(data)));
        std::size_t offset = 0;
        // The offset never passes the length, so the unsigned difference cannot wrap. Fewer than
        // 12 bytes cannot hold a header and end the reading.
        while (length - offset >= 12) {
            const UInt32 scopeNumber = readBigEndian(bytes + offset);
            const UInt32 elementNumber = readBigEndian(bytes + offset + 4);
            const UInt32 count = readBigEndian(bytes + offset + 8);
            offset += 12;
            AUScope* scope = nullptr;
            try {
                scope = &GetScope(scopeNumber);
            } catch (OSStatus) {
                break;  // no such scope: the rest belongs to a layout we do not have
            }
            AUElement* element = scope->GetElement(elementNumber);
            // Values collected from earlier records are kept and still applied.
            if (element == nullptr) break;
            // The count comes from the data and is not relied on: a header claiming 1000 pairs
            // with 16 bytes behind it yields 2. The offset advances past unknown parameters too,
            // which keeps the next header aligned.
            for (UInt32 i = 0; i < count && length - offset >= 8; ++i, offset += 8) {
                const AudioUnitParameterID id = readBigEndian(bytes + offset);
                const UInt32 bits = readBigEndian(bytes + offset + 4);
                AudioUnitParameterValue value;
                std::memcpy(&value, &bits, sizeof value);
                // A parameter this version does not have is passed over.
                if (element->HasParameterID(id)) values.push_back({element, id, value});
            }
        }
    }

    // These calls cannot fail on an unknown ID, since only IDs the element has were collected;
    // that is what makes the second pass complete.
    for (const RestoredValue& restored : values) restored.element->SetParameter(restored.id, restored.value);
    if (name != nullptr) {
        mPresentPresetName = CFObject<CFStringRef>::Retained(static_cast<CFStringRef>(name));
        // Negative preset numbers mark user presets, as opposed to the factory's. Without a name
        // in the state, both the current name and number remain.
        mPresentPresetNumber = -1;
    }
    return noErr;
}
