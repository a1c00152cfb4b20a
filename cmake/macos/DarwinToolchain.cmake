# Cross build for macOS from Linux, for the processor the including toolchain
# file names in TAVELMORINE_MACOS_ARCH (x86_64 or arm64): clang-19 and
# ld64.lld-19, the Darwin C headers, libSystem stubs and libc++ sources of
# the Zig 0.11 package that scripts/deps.sh unpacks, and stubs of our own for
# the frameworks (cmake/macos/StubSysroot.cmake). No Apple SDK is involved; a
# build on a Mac uses Xcode's compilers and SDK without this file.
if(TAVELMORINE_MACOS_ARCH STREQUAL "x86_64")
    set(_header_arch x86_64)
elseif(TAVELMORINE_MACOS_ARCH STREQUAL "arm64")
    set(_header_arch aarch64)
else()
    message(FATAL_ERROR "TAVELMORINE_MACOS_ARCH is '${TAVELMORINE_MACOS_ARCH}', not x86_64 or arm64")
endif()
# The Zig package's name of the processor, for its headers and its libc++.
set(TAVELMORINE_MACOS_ZIG_ARCH ${_header_arch})
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${TAVELMORINE_MACOS_ARCH})
# The Darwin kernel of macOS 11.
set(CMAKE_SYSTEM_VERSION 20.0)

include(${CMAKE_CURRENT_LIST_DIR}/MinimumVersion.cmake)
set(CMAKE_OSX_DEPLOYMENT_TARGET ${TAVELMORINE_MACOS_MINIMUM} CACHE STRING "" FORCE)
set(CMAKE_OSX_ARCHITECTURES ${TAVELMORINE_MACOS_ARCH} CACHE STRING "" FORCE)
set(TAVELMORINE_MACOS_CROSS ON)

set(TAVELMORINE_ZIG_DIR "${CMAKE_CURRENT_LIST_DIR}/../../build/deps/zig-0.11.0" CACHE PATH
    "The unpacked Zig 0.11 package (scripts/deps.sh)")
get_filename_component(TAVELMORINE_ZIG_DIR "${TAVELMORINE_ZIG_DIR}" ABSOLUTE)
if(NOT EXISTS "${TAVELMORINE_ZIG_DIR}/lib/libc/darwin/libSystem.11.tbd")
    message(FATAL_ERROR "No Zig 0.11 package in ${TAVELMORINE_ZIG_DIR}: run scripts/deps.sh")
endif()

find_program(TAVELMORINE_LD64 ld64.lld-19 REQUIRED)
find_program(TAVELMORINE_OBJCOPY llvm-objcopy-19 REQUIRED)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(_target ${TAVELMORINE_MACOS_ARCH}-apple-macos${TAVELMORINE_MACOS_MINIMUM})
set(CMAKE_C_COMPILER_TARGET ${_target})
set(CMAKE_CXX_COMPILER_TARGET ${_target})
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-19 CACHE FILEPATH "")

# The link searches this stub root for libSystem and the frameworks; it is
# laid out at configure time (cmake/macos/StubSysroot.cmake). Try-compiles
# build static libraries only, so they need nothing inside it.
if(NOT TAVELMORINE_MACOS_SYSROOT)
    set(TAVELMORINE_MACOS_SYSROOT "${CMAKE_BINARY_DIR}/macos-sysroot")
endif()
file(MAKE_DIRECTORY "${TAVELMORINE_MACOS_SYSROOT}")
set(CMAKE_OSX_SYSROOT "${TAVELMORINE_MACOS_SYSROOT}" CACHE PATH "" FORCE)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVELMORINE_ZIG_DIR TAVELMORINE_MACOS_SYSROOT TAVELMORINE_MACOS_ARCH)

# Headers: Zig's libc++ and libc++abi, clang's own, the Darwin C headers, and
# our declarations of the frameworks. No host header is ever seen.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir OUTPUT_VARIABLE _clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_frameworks "${CMAKE_CURRENT_LIST_DIR}/../../sdk/macos_frameworks" ABSOLUTE)
set(_libc "${TAVELMORINE_ZIG_DIR}/lib/libc/include")
set(_c_headers
    "-nostdinc -isystem ${_clang_resources}/include -isystem ${_libc}/${_header_arch}-macos.11-none"
    "-isystem ${_libc}/any-macos.11-any -isystem ${_libc}/any-macos-any -isystem ${_frameworks}")
string(JOIN " " _c_headers ${_c_headers})
# The libc++ configuration its archives were built with: the stable ABI,
# no availability markup (the library is inside the bundle, not the system's).
set(_cxx_headers
    "-nostdinc++ -isystem ${TAVELMORINE_ZIG_DIR}/lib/libcxx/include -isystem ${TAVELMORINE_ZIG_DIR}/lib/libcxxabi/include"
    "-D_LIBCPP_ABI_VERSION=1 -D_LIBCPP_ABI_NAMESPACE=__1 -D_LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS"
    "-D_LIBCPP_DISABLE_VISIBILITY_ANNOTATIONS -D_LIBCXXABI_DISABLE_VISIBILITY_ANNOTATIONS")
string(JOIN " " _cxx_headers ${_cxx_headers})
set(CMAKE_C_FLAGS_INIT "${_c_headers}")
set(CMAKE_CXX_FLAGS_INIT "${_cxx_headers} ${_c_headers}")

# x86-64: every function keeps its DWARF unwind entry in __eh_frame, which
# is all the unwinder of the Linux loader that runs this slice reads. The
# linker drops the entry of any function that has compact unwind, so the
# compact unwind section is removed from each object as it is compiled.
# arm64: the slice is never run here, and its C++ runtime (built by Zig)
# describes small functions by compact unwind alone, so it keeps the usual
# macOS form: compact unwind for every function, DWARF where that cannot
# describe one.
if(TAVELMORINE_MACOS_ARCH STREQUAL "x86_64")
    set(TAVELMORINE_MACOS_KEEP_COMPACT_UNWIND OFF)
    foreach(_language C CXX)
        set(CMAKE_${_language}_COMPILE_OBJECT
            "<CMAKE_${_language}_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE> && ${TAVELMORINE_OBJCOPY} --remove-section=__LD,__compact_unwind <OBJECT>")
    endforeach()
else()
    set(TAVELMORINE_MACOS_KEEP_COMPACT_UNWIND ON)
endif()

# Linked by ld64.lld through the clang driver (the linker version makes the
# driver pass -platform_version); the C++ runtime is added by the build, and
# the linker signs ad hoc (macOS on Apple Silicon runs no unsigned code; the
# flag is given for both processors rather than left to the linker's default).
set(_link "--ld-path=${TAVELMORINE_LD64} -mlinker-version=711 -nostdlib++ -Wl,-adhoc_codesign")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link}")

set(CMAKE_FIND_ROOT_PATH "${TAVELMORINE_MACOS_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
