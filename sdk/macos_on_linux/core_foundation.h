// The CoreFoundation subset that the Audio Unit classes and their hosts use:
// reference-counted strings, numbers, data and dictionaries. Stand-in for the
// system framework on machines without it; same names and C signatures.
#pragma once

#include <cstddef>

#include "mac_types.h"

extern "C" {

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef UInt32 CFStringEncoding;
typedef CFIndex CFNumberType;

typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;
typedef const struct __CFArray* CFArrayRef;

// The default allocator: null, as a variable of the library.
extern const CFAllocatorRef kCFAllocatorDefault;

// The class that constant strings made by macOS compilers point at: CFSTR
// in a Mach-O image is a read-only record { isa = this, int32 flags, bytes,
// length } in __DATA,__cfstring. Every call here accepts such records as
// immortal strings.
extern void* __CFConstantStringClassReference[];

enum : CFStringEncoding {
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
};

// Every object starts with this header. Objects flagged static (the constant
// strings that CFSTR places in a module's read-only data) ignore retain and
// release: they live as long as the module.
struct __CFObjectHeader {
    CFTypeID typeID;
    unsigned long flags;
    long retainCount;
};
enum : unsigned long { __kCFObjectStatic = 1 };
enum : CFTypeID {
    __kCFStringTypeID = 7,
    __kCFDictionaryTypeID = 18,
    __kCFArrayTypeID = 19,
    __kCFDataTypeID = 20,
    __kCFNumberTypeID = 22,
};

// Strings hold UTF-8 bytes; a constant string points at its literal.
struct __CFString {
    __CFObjectHeader header;
    const char* bytes;
    CFIndex byteLength;
};

// Polymorphic functions.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef first, CFTypeRef second);
CFHashCode CFHash(CFTypeRef object);

// Strings.
CFTypeID CFStringGetTypeID(void);
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);  // in UTF-16 units
// Copies the string and its NUL into buffer; false (buffer holding an empty
// string) when it does not fit or cannot be encoded.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);

// Numbers.
CFTypeID CFNumberGetTypeID(void);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
// Converts to the requested type; false when the conversion is not exact.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Data.
CFTypeID CFDataGetTypeID(void);
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);

// Arrays (the type only; no component here creates one).
CFTypeID CFArrayGetTypeID(void);

// Dictionaries.
typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* first, const void* second);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID(void);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);

}  // extern "C"

// CFSTR("text"): a constant string object in the calling module's read-only
// data, one per distinct literal, usable in constant initialisers and never
// released.
namespace __cf_literal {
template <std::size_t N>
struct Text {
    char value[N];
    constexpr Text(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
    }
};
template <Text literal>
inline constexpr __CFString constantString = {
    {__kCFStringTypeID, __kCFObjectStatic, 0}, literal.value, static_cast<CFIndex>(sizeof(literal.value) - 1)};
}  // namespace __cf_literal
#define CFSTR(cStr) (&::__cf_literal::constantString<cStr>)
