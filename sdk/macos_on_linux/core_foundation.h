// The CoreFoundation subset that the Audio Unit classes and their hosts use:
// reference-counted strings, numbers, data and dictionaries. The names, types
// and signatures are the framework declarations of sdk/macos_frameworks;
// this header adds what the Linux library is made of: the header every one
// of its objects starts with, its string record, and a CFSTR that GCC builds.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>

extern "C" {

// The class that constant strings made by macOS compilers point at: CFSTR
// in a Mach-O image is a read-only record { isa = this, int32 flags, bytes,
// length } in __DATA,__cfstring. Every call here accepts such records as
// immortal strings.
extern void* __CFConstantStringClassReference[];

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
// CFStringGetLength counts UTF-16 units; CFStringGetCString leaves an empty
// string in the buffer and answers false when the text does not fit or
// cannot be encoded. CFNumberGetValue answers false when the conversion is
// not exact.
struct __CFString {
    __CFObjectHeader header;
    const char* bytes;
    CFIndex byteLength;
};

}  // extern "C"

// CFSTR("text"): a constant string object in the calling module's read-only
// data, one per distinct literal, usable in constant initialisers and never
// released. It replaces the compiler-built record of the framework form.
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
#undef CFSTR
#define CFSTR(cStr) (&::__cf_literal::constantString<cStr>)
