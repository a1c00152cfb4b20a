#pragma once

// The CLAP binary interface's common ground: calling convention, export
// attribute, ids, versions and string sizes. Written from the interface's
// public ABI facts; every layout fact is pinned in clap_abi_layout_check.cpp.
// All structs are plain C with natural alignment and no packing.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// cdecl on every function pointer: it matters on 32-bit Windows, where a
// project could change the default; x64 compilers ignore it.
#define CLAP_ABI __cdecl
#define CLAP_EXPORT __declspec(dllexport)
#else
#define CLAP_ABI
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

typedef std::uint32_t clap_id;
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Displayable names (port and parameter names).
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
// Group paths of parameters ("a/b"), not file paths.
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

typedef struct clap_version {
    std::uint32_t major;     // 1 for every stable release
    std::uint32_t minor;
    std::uint32_t revision;
} clap_version_t;

// The interface revision this layer is written from.
inline constexpr clap_version_t CLAP_VERSION = {1, 2, 10};

// 0.x were development versions and are incompatible with 1.x.
inline constexpr bool clap_version_is_compatible(clap_version_t version) { return version.major >= 1; }
