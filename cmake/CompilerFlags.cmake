# Flags every target gets. Floating point is part of the product: no
# contraction of a*b+c into fused operations, nothing that reassociates.
# The lists are shared with the fuzz project, which builds the same sources
# with its own compiler.
set(TAVELMORINE_SIGNAL_FLAGS -ffp-contract=off -fno-fast-math -fno-associative-math)
set(TAVELMORINE_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    # 32-bit x86: all double arithmetic on SSE2, none on the x87 unit.
    list(APPEND TAVELMORINE_SIGNAL_FLAGS -msse2 -mfpmath=sse)
endif()

add_library(tavelmorine_signal_flags INTERFACE)
target_compile_options(tavelmorine_signal_flags INTERFACE ${TAVELMORINE_SIGNAL_FLAGS} ${TAVELMORINE_WARNING_FLAGS})
if(TAVELMORINE_WARNINGS_AS_ERRORS)
    target_compile_options(tavelmorine_signal_flags INTERFACE -Werror)
endif()
if(MINGW)
    # No link time in the PE headers: the same sources link to the same
    # bytes, so a release's checksums can be made again.
    add_link_options(-Wl,--no-insert-timestamp)
endif()
string(REGEX MATCH "-O[3s]|-Ofast|-ffast-math" _forbidden "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}")
if(_forbidden MATCHES "Ofast|fast-math")
    message(FATAL_ERROR "${_forbidden} changes the effect's output bits")
endif()
