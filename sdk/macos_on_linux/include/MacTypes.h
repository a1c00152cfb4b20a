// Basic types of the macOS system interfaces, for the Linux stand-in of the
// system libraries: the MacTypes.h that the framework declarations of
// sdk/macos_frameworks include. Sizes follow the LP64 macOS ABI.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint64_t UInt64;
typedef std::int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;  // one byte, 0 or 1
typedef unsigned char Byte;

typedef SInt32 OSStatus;  // 32-bit result: 0 success, negative error
typedef SInt16 OSErr;     // legacy 16-bit result, sign-extended when widened
typedef UInt32 OSType;    // four-character code, first character most significant
typedef char* Ptr;
typedef Ptr* Handle;

enum : OSStatus { noErr = 0 };  // the other classic codes are CoreServices'

}  // extern "C"

static_assert(sizeof(Boolean) == 1);
static_assert(sizeof(OSStatus) == 4 && sizeof(OSErr) == 2 && sizeof(OSType) == 4);
