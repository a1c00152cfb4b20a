// The stand-in CoreFoundation: objects are malloc'd, reference counted with
// atomic counts, and fail by returning null, never by throwing.
#include "core_foundation.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// The create calls here ignore their allocator argument and use malloc, so null serves as the
// default.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
// Only the address of this array matters: isMachOConstant compares it with an object's first word,
// and the contents are not read.
void* __CFConstantStringClassReference[16] = {};

namespace {

// Valid because the header is the first member of every object made here. It drops const since
// retain counts change even through const references. A Mach-O constant has no such header, so
// test isMachOConstant before reading any field.
__CFObjectHeader* headerOf(CFTypeRef object) {
    return static_cast<__CFObjectHeader*>(const_cast<void*>(object));
}

// A macOS compiler's constant string record.
struct MachOConstantString {
    const void* isa;
    SInt32 flags;
    const char* bytes;
    long length;
};
// On LP64 the record is 8 bytes of isa, 4 of flags, 4 of padding, 8 of pointer and 8 of length: 32
// in total.
static_assert(sizeof(MachOConstantString) == 32);

// Our objects start with a small type ID, never the address of the class.
bool isMachOConstant(CFTypeRef object) {
    // Reads the first pointer-sized word, so the object must not be null.
    return *static_cast<const void* const*>(object) == __CFConstantStringClassReference;
}

// A borrowed view that is valid only while the string lives. The length counts bytes, not
// characters, and leaves out the terminator.
struct StringText {
    const char* bytes;
    CFIndex length;
};

// The one place that hides the two string layouts; string calls go through it instead of reading
// the fields directly. The string must not be null.
StringText textOf(CFStringRef string) {
    if (isMachOConstant(string)) {
        const auto* constant = reinterpret_cast<const MachOConstantString*>(string);
        return {constant->bytes, constant->length};
    }
    return {string->bytes, string->byteLength};
}

// A new object starts unflagged with a count of 1, the reference its creator must release.
__CFObjectHeader makeHeader(CFTypeID typeID) { return {typeID, 0, 1}; }

}  // namespace

// isFloat tells which of integer and real holds the value; the other stays zero. type only
// remembers what the creator asked for, so an SInt8 is still kept as a 64-bit integer.
struct __CFNumber {
    __CFObjectHeader header;
    CFNumberType type;
    bool isFloat;
    SInt64 integer;
    Float64 real;
};

// The first length bytes are in use and length never exceeds capacity. bytes is null while
// capacity is zero.
struct __CFData {
    __CFObjectHeader header;
    UInt8* bytes;
    CFIndex length;
    CFIndex capacity;
};

namespace {
struct DictionaryEntry {
    const void* key;
    const void* value;
};
}  // namespace

// An unordered array searched from the start, with live entries at indexes 0 to count - 1. The
// callbacks are copies, fixed at creation, so retains and releases of entries stay paired.
struct __CFDictionary {
    __CFObjectHeader header;
    CFDictionaryKeyCallBacks keyCallBacks;
    CFDictionaryValueCallBacks valueCallBacks;
    DictionaryEntry* entries;
    CFIndex count;
    CFIndex capacity;
};

namespace {

const void* retainCallBack(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseCallBack(CFAllocatorRef, const void* value) { CFRelease(value); }

// Runs once the last reference is gone. Strings and numbers are a single allocation and need only
// the final free; data and dictionaries own a second block that must go first.
void destroy(__CFObjectHeader* object) {
    switch (object->typeID) {
        case __kCFDataTypeID:
            std::free(reinterpret_cast<__CFData*>(object)->bytes);
            break;
        case __kCFDictionaryTypeID: {
            auto* dictionary = reinterpret_cast<__CFDictionary*>(object);
            for (CFIndex i = 0; i < dictionary->count; ++i) {
                // Gives back the references taken when the entry was stored. Releasing a nested
                // dictionary can lead back into destroy for that object.
                if (dictionary->keyCallBacks.release) dictionary->keyCallBacks.release(nullptr, dictionary->entries[i].key);
                if (dictionary->valueCallBacks.release)
                    dictionary->valueCallBacks.release(nullptr, dictionary->entries[i].value);
            }
            std::free(dictionary->entries);
            break;
        }
        default:
            break;
    }
    std::free(object);
}

bool sameNumber(const __CFNumber* first, const __CFNumber* second) {
    // A mixed pair is compared as doubles, so integer 3 equals real 3.0. Two integers skip the
    // conversion, which would lose precision beyond 53 bits.
    if (first->isFloat || second->isFloat) {
        const double a = first->isFloat ? first->real : static_cast<double>(first->integer);
        const double b = second->isFloat ? second->real : static_cast<double>(second->integer);
        return a == b;
    }
    return first->integer == second->integer;
}

// Bytes of the UTF-16 length of UTF-8 text: one unit per code point, two for
// code points beyond the basic plane (four-byte sequences).
CFIndex utf16Length(const char* bytes, CFIndex length) {
    CFIndex units = 0;
    for (CFIndex i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Continuation bytes (10xxxxxx) add nothing, so only lead bytes count. C3 A9 gives 1 unit,
        // while F0 9F 98 80 gives 2, a surrogate pair.
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool isAscii(const char* bytes, CFIndex length) {
    for (CFIndex i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

bool validUtf8(const char* bytes, CFIndex length) {
    for (CFIndex i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        CFIndex extra = 0;
        // The lead byte fixes how many continuation bytes follow. 80 to BF cannot start a
        // sequence, C0 and C1 could only encode ASCII in overlong form, and F5 upwards would
        // exceed U+10FFFF.
        if (lead < 0x80) extra = 0;
        else if (lead >= 0xC2 && lead < 0xE0) extra = 1;
        else if (lead >= 0xE0 && lead < 0xF0) extra = 2;
        else if (lead >= 0xF0 && lead < 0xF5) extra = 3;
        else return false;
        // Rejects a sequence cut off by the end of the text before its bytes are read: with length
        // 3, a three-byte lead at index 1 would need index 3.
        if (i + extra >= length && extra > 0) return false;
        for (CFIndex k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// Converts to T, stores the result, then converts back to see whether anything was lost. An
// inexact result is still written: 300 read as SInt8 stores 44 and answers false, and 2.5 stores 2
// and answers false.
template <typename T>
bool exactInteger(const __CFNumber* number, void* out) {
    T value;
    if (number->isFloat) {
        const double real = number->real;
        // Casting an out-of-range real to an integer is undefined, so the range is tested first
        // and out is left untouched on failure. The negated form also rejects NaN, for which both
        // comparisons are false.
        if (!(real >= static_cast<double>(std::numeric_limits<T>::min()) &&
              real <= static_cast<double>(std::numeric_limits<T>::max())))
            return false;
        value = static_cast<T>(real);
        std::memcpy(out, &value, sizeof value);
        return static_cast<double>(value) == real;
    }
    const SInt64 integer = number->integer;
    value = static_cast<T>(integer);
    std::memcpy(out, &value, sizeof value);
    return static_cast<SInt64>(value) == integer;
}

// The same round trip for real targets: integer 16777217 read as Float32 becomes 16777216, which
// is stored but answered with false.
template <typename T>
bool exactReal(const __CFNumber* number, void* out) {
    const T value = number->isFloat ? static_cast<T>(number->real) : static_cast<T>(number->integer);
    std::memcpy(out, &value, sizeof value);
    // NaN differs from itself, so without the explicit test it would be reported as inexact.
    if (number->isFloat) return std::isnan(number->real) || static_cast<double>(value) == number->real;
    return static_cast<SInt64>(value) == number->integer;
}

// Linear search that uses the equal callback, or pointer identity when there is none; the hash
// callback is not consulted. The result points into the entry array, so growth or removal makes it
// stale.
DictionaryEntry* findEntry(CFDictionaryRef dictionary, const void* key) {
    for (CFIndex i = 0; i < dictionary->count; ++i) {
        const void* candidate = dictionary->entries[i].key;
        const bool equal = dictionary->keyCallBacks.equal ? dictionary->keyCallBacks.equal(candidate, key) != 0
                                                          : candidate == key;
        if (equal) return &dictionary->entries[i];
    }
    return nullptr;
}

}  // namespace

extern "C" {

// With these callbacks a dictionary holds a reference to its keys and values and matches keys by
// content, so two separate strings with the same bytes find the same entry.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, retainCallBack, releaseCallBack, nullptr, CFEqual,
                                                                CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainCallBack, releaseCallBack, nullptr,
                                                                    CFEqual};

CFTypeRef CFRetain(CFTypeRef object) {
    if (object == nullptr || isMachOConstant(object)) return object;
    __CFObjectHeader* header = headerOf(object);
    // The flag must be tested before the count is touched: static strings lie in read-only data,
    // where the write would fault.
    if ((header->flags & __kCFObjectStatic) == 0) std::atomic_ref<long>(header->retainCount).fetch_add(1);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (object == nullptr || isMachOConstant(object)) return;
    __CFObjectHeader* header = headerOf(object);
    if (header->flags & __kCFObjectStatic) return;
    // fetch_sub returns the count before the decrement, so only the thread that saw 1 destroys the
    // object, even when several release at once.
    if (std::atomic_ref<long>(header->retainCount).fetch_sub(1) == 1) destroy(header);
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    if (object == nullptr) return 0;
    const __CFObjectHeader* header = headerOf(object);
    // Immortal strings keep no meaningful count, so they report the largest value. The constant
    // test comes first because such a record has no header flags to read.
    if (isMachOConstant(object) || (header->flags & __kCFObjectStatic)) return std::numeric_limits<CFIndex>::max();
    return std::atomic_ref<long>(headerOf(object)->retainCount).load();
}

CFTypeID CFGetTypeID(CFTypeRef object) {
    if (object == nullptr) return 0;
    return isMachOConstant(object) ? __kCFStringTypeID : headerOf(object)->typeID;
}

// Identity settles it first, which also makes two nulls equal; after that the type IDs must match.
Boolean CFEqual(CFTypeRef first, CFTypeRef second) {
    if (first == second) return true;
    if (first == nullptr || second == nullptr || CFGetTypeID(first) != CFGetTypeID(second)) return false;
    switch (CFGetTypeID(first)) {
        case __kCFStringTypeID: {
            const StringText a = textOf(static_cast<CFStringRef>(first));
            const StringText b = textOf(static_cast<CFStringRef>(second));
            // Strings compare byte for byte with no Unicode normalisation, so a Mach-O constant
            // equals an allocated string of the same bytes, but composed and decomposed accents
            // differ.
            return a.length == b.length && std::memcmp(a.bytes, b.bytes, static_cast<std::size_t>(a.length)) == 0;
        }
        case __kCFNumberTypeID:
            return sameNumber(static_cast<CFNumberRef>(first), static_cast<CFNumberRef>(second));
        case __kCFDataTypeID: {
            auto a = static_cast<CFDataRef>(first);
            auto b = static_cast<CFDataRef>(second);
            // Empty data may have a null buffer, so memcmp is skipped for zero length.
            return a->length == b->length && (a->length == 0 || std::memcmp(a->bytes, b->bytes, a->length) == 0);
        }
        // Other types, dictionaries included, are equal only when they are the same object.
        default:
            return false;
    }
}

CFHashCode CFHash(CFTypeRef object) {
    if (CFGetTypeID(object) != __kCFStringTypeID) return reinterpret_cast<CFHashCode>(object);
    const StringText text = textOf(static_cast<CFStringRef>(object));
    CFHashCode hash = 1469598103934665603ul;
    // Each byte is mixed in by xor and then a multiplication that wraps in unsigned arithmetic.
    // Working on the bytes from textOf gives both string layouts the same hash for the same text.
    for (CFIndex i = 0; i < text.length; ++i) hash = (hash ^ static_cast<unsigned char>(text.bytes[i])) * 1099511628211ul;
    return hash;
}

CFTypeID CFStringGetTypeID(void) { return __kCFStringTypeID; }
CFTypeID CFNumberGetTypeID(void) { return __kCFNumberTypeID; }
CFTypeID CFDataGetTypeID(void) { return __kCFDataTypeID; }
CFTypeID CFArrayGetTypeID(void) { return __kCFArrayTypeID; }
CFTypeID CFDictionaryGetTypeID(void) { return __kCFDictionaryTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (text == nullptr) return nullptr;
    const auto length = static_cast<CFIndex>(std::strlen(text));
    // Text must be valid in the stated encoding, and any encoding other than ASCII or UTF-8 is
    // refused.
    if (encoding == kCFStringEncodingASCII ? !isAscii(text, length)
        : encoding == kCFStringEncodingUTF8 ? !validUtf8(text, length)
                                            : true)
        return nullptr;
    // The record and its text share one block, with the bytes placed right after the record, so a
    // single free releases both. The extra byte holds the terminator.
    auto* string = static_cast<__CFString*>(std::malloc(sizeof(__CFString) + static_cast<std::size_t>(length) + 1));
    if (string == nullptr) return nullptr;
    char* bytes = reinterpret_cast<char*>(string + 1);
    std::memcpy(bytes, text, static_cast<std::size_t>(length) + 1);
    string->header = makeHeader(__kCFStringTypeID);
    string->bytes = bytes;
    string->byteLength = length;
    return string;
}

CFIndex CFStringGetLength(CFStringRef string) {
    if (string == nullptr) return 0;
    const StringText text = textOf(string);
    return utf16Length(text.bytes, text.length);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0) return false;
    // Cleared before the remaining checks so that a later failure leaves an empty string rather
    // than stale bytes.
    buffer[0] = '\0';
    if (string == nullptr || CFGetTypeID(string) != __kCFStringTypeID) return false;
    if (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII) return false;
    const StringText text = textOf(string);
    if (encoding == kCFStringEncodingASCII && !isAscii(text.bytes, text.length)) return false;
    // The terminator needs a place too: "abc" requires a buffer of 4, and text that does not fit
    // is refused, not truncated.
    if (text.length + 1 > bufferSize) return false;
    std::memcpy(buffer, text.bytes, static_cast<std::size_t>(text.length));
    buffer[text.length] = '\0';
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding) {
    if (string == nullptr || encoding != kCFStringEncodingUTF8) return nullptr;
    // The pointer is borrowed from the string and must not be freed or used after the last
    // release.
    return textOf(string).bytes;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (value == nullptr) return nullptr;
    auto* number = static_cast<__CFNumber*>(std::malloc(sizeof(__CFNumber)));
    if (number == nullptr) return nullptr;
    number->header = makeHeader(__kCFNumberTypeID);
    number->type = type;
    number->isFloat = false;
    number->integer = 0;
    number->real = 0.0;
    // The sample's type decides how many bytes are read, so value must point at that many. memcpy
    // avoids any alignment requirement on the caller's pointer.
    auto load = [value](auto sample) {
        std::memcpy(&sample, value, sizeof sample);
        return sample;
    };
    switch (type) {
        case kCFNumberSInt8Type: case kCFNumberCharType: number->integer = load(SInt8{}); break;
        case kCFNumberSInt16Type: case kCFNumberShortType: number->integer = load(SInt16{}); break;
        case kCFNumberSInt32Type: case kCFNumberIntType: number->integer = load(SInt32{}); break;
        // long and CFIndex are read as 64 bits, which matches LP64.
        case kCFNumberSInt64Type: case kCFNumberLongType: case kCFNumberLongLongType: case kCFNumberCFIndexType:
            number->integer = load(SInt64{});
            break;
        case kCFNumberFloat32Type: case kCFNumberFloatType:
            number->isFloat = true;
            number->real = load(Float32{});
            break;
        case kCFNumberFloat64Type: case kCFNumberDoubleType:
            number->isFloat = true;
            number->real = load(Float64{});
            break;
        default:
            // The object has not been handed out yet, so it is freed directly instead of being
            // released.
            std::free(number);
            return nullptr;
    }
    return number;
}

CFNumberType CFNumberGetType(CFNumberRef number) { return number ? number->type : 0; }

// The requested type need not match the stored one: a Float64 of 3.0 read as SInt32 gives 3 and
// true. value must have room for the requested type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    if (number == nullptr || value == nullptr || CFGetTypeID(number) != __kCFNumberTypeID) return false;
    switch (type) {
        case kCFNumberSInt8Type: case kCFNumberCharType: return exactInteger<SInt8>(number, value);
        case kCFNumberSInt16Type: case kCFNumberShortType: return exactInteger<SInt16>(number, value);
        case kCFNumberSInt32Type: case kCFNumberIntType: return exactInteger<SInt32>(number, value);
        case kCFNumberSInt64Type: case kCFNumberLongType: case kCFNumberLongLongType: case kCFNumberCFIndexType:
            return exactInteger<SInt64>(number, value);
        case kCFNumberFloat32Type: case kCFNumberFloatType: return exactReal<Float32>(number, value);
        case kCFNumberFloat64Type: case kCFNumberDoubleType: return exactReal<Float64>(number, value);
        default: return false;
    }
}

// capacity is only an initial reservation. With zero or less no buffer is allocated, and
// CFDataAppendBytes creates one when it is first needed.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
    auto* data = static_cast<__CFData*>(std::malloc(sizeof(__CFData)));
    if (data == nullptr) return nullptr;
    data->header = makeHeader(__kCFDataTypeID);
    data->bytes = nullptr;
    data->length = 0;
    data->capacity = 0;
    if (capacity > 0) {
        data->bytes = static_cast<UInt8*>(std::malloc(static_cast<std::size_t>(capacity)));
        if (data->bytes == nullptr) {
            std::free(data);
            return nullptr;
        }
        data->capacity = capacity;
    }
    return data;
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length) {
    if (data == nullptr || bytes == nullptr || length <= 0) return;
    if (data->length + length > data->capacity) {
        // Reserves twice the needed size so that repeated appends seldom reallocate: 10 bytes in
        // use plus 6 new ones, with capacity 10, gives 32. realloc on a null buffer acts as
        // malloc.
        const CFIndex capacity = (data->length + length) * 2;
        auto* grown = static_cast<UInt8*>(std::realloc(data->bytes, static_cast<std::size_t>(capacity)));
        if (grown == nullptr) return;
        // The block may have moved, so pointers from CFDataGetBytePtr are stale after growth, and
        // the source bytes must not lie in this object's own buffer.
        data->bytes = grown;
        data->capacity = capacity;
    }
    std::memcpy(data->bytes + data->length, bytes, static_cast<std::size_t>(length));
    data->length += length;
}

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    CFMutableDataRef data = CFDataCreateMutable(allocator, length);
    if (data == nullptr) return nullptr;
    // The buffer was reserved at exactly this length, so the append neither grows it nor fails;
    // for zero length it does nothing.
    CFDataAppendBytes(data, bytes, length);
    return data;
}

CFIndex CFDataGetLength(CFDataRef data) { return data ? data->length : 0; }
const UInt8* CFDataGetBytePtr(CFDataRef data) { return data ? data->bytes : nullptr; }

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    auto* dictionary = static_cast<__CFDictionary*>(std::malloc(sizeof(__CFDictionary)));
    if (dictionary == nullptr) return nullptr;
    dictionary->header = makeHeader(__kCFDictionaryTypeID);
    // Without callbacks the members are all null: keys match by address, and nothing is retained
    // or released.
    dictionary->keyCallBacks = keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{};
    dictionary->valueCallBacks = valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{};
    dictionary->entries = nullptr;
    dictionary->count = 0;
    dictionary->capacity = 0;
    return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) { return dictionary ? dictionary->count : 0; }

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value) {
    if (dictionary == nullptr || CFGetTypeID(dictionary) != __kCFDictionaryTypeID) return false;
    const DictionaryEntry* entry = findEntry(dictionary, key);
    if (entry == nullptr) return false;
    // The value is handed out without a retain, so a caller that keeps it past a change to the
    // dictionary must retain it.
    if (value) *value = entry->value;
    return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    const void* value = nullptr;
    // Null can mean an absent key or a stored null; CFDictionaryGetValueIfPresent tells them
    // apart.
    return CFDictionaryGetValueIfPresent(dictionary, key, &value) ? value : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
    return CFDictionaryGetValueIfPresent(dictionary, key, nullptr);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (dictionary == nullptr) return;
    if (DictionaryEntry* entry = findEntry(dictionary, key)) {
        // Retain the new value before releasing the old one: if both are the same object and the
        // dictionary holds its last reference, the reverse order would destroy it. The stored key
        // is kept, and the one passed in is not retained.
        if (dictionary->valueCallBacks.retain) value = dictionary->valueCallBacks.retain(nullptr, value);
        if (dictionary->valueCallBacks.release) dictionary->valueCallBacks.release(nullptr, entry->value);
        entry->value = value;
        return;
    }
    if (dictionary->count == dictionary->capacity) {
        const CFIndex capacity = dictionary->capacity ? dictionary->capacity * 2 : 8;
        auto* grown = static_cast<DictionaryEntry*>(
            std::realloc(dictionary->entries, static_cast<std::size_t>(capacity) * sizeof(DictionaryEntry)));
        // Growth comes before the retains, so a failed allocation leaves the dictionary and the
        // reference counts as they were.
        if (grown == nullptr) return;
        dictionary->entries = grown;
        dictionary->capacity = capacity;
    }
    // What the retain callback returns is what gets stored, so a callback may substitute another
    // pointer.
    if (dictionary->keyCallBacks.retain) key = dictionary->keyCallBacks.retain(nullptr, key);
    if (dictionary->valueCallBacks.retain) value = dictionary->valueCallBacks.retain(nullptr, value);
    dictionary->entries[dictionary->count++] = {key, value};
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key) {
    if (dictionary == nullptr) return;
    DictionaryEntry* entry = findEntry(dictionary, key);
    if (entry == nullptr) return;
    // Copied first because the last entry then fills the gap: removing index 0 of 3 moves index 2
    // there, so order is not preserved.
    const DictionaryEntry removed = *entry;
    *entry = dictionary->entries[--dictionary->count];
    // Released only after the array is consistent again, because a release can destroy the object
    // and run further callbacks.
    if (dictionary->keyCallBacks.release) dictionary->keyCallBacks.release(nullptr, removed.key);
    if (dictionary->valueCallBacks.release) dictionary->valueCallBacks.release(nullptr, removed.value);
}

}  // extern "C"
