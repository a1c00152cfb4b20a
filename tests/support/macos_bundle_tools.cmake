# What a check of a macOS bundle from its files needs: the minimum macOS the
# build targets, Debian's interpreter (which Debian's python3-macholib
# serves) and the LLVM tools that read the image.
include(${PROJECT_SOURCE_DIR}/cmake/macos/MinimumVersion.cmake)
find_program(TAVELMORINE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(TAVELMORINE_LLVM_OBJDUMP llvm-objdump-19 REQUIRED)
find_program(TAVELMORINE_LLVM_NM llvm-nm-19 REQUIRED)
find_program(TAVELMORINE_LLVM_DWARFDUMP llvm-dwarfdump-19 REQUIRED)

# tavelmorine_macos_bundle_expectations(FILE file BUNDLE path IMPORTS list
#                                       [STRINGS key value...] [NUMBERS key value...])
# Writes what a bundle check reads, as JSON: the bundle, the checked-in list
# of what its image may import, the LLVM tools, the version and the minimum
# macOS, and the further values named (strings quoted, numbers not).
function(tavelmorine_macos_bundle_expectations)
    cmake_parse_arguments(ARG "" "FILE;BUNDLE;IMPORTS" "STRINGS;NUMBERS" ${ARGN})
    set(members
        bundle "${ARG_BUNDLE}" imports "${ARG_IMPORTS}" objdump "${TAVELMORINE_LLVM_OBJDUMP}"
        nm "${TAVELMORINE_LLVM_NM}" dwarfdump "${TAVELMORINE_LLVM_DWARFDUMP}" version "${TAVELMORINE_VERSION}"
        minimum_macos "${TAVELMORINE_MACOS_MINIMUM}" ${ARG_STRINGS})
    set(json "{")
    set(separator "\n")
    while(members)
        list(POP_FRONT members key value)
        string(APPEND json "${separator}  \"${key}\": \"${value}\"")
        set(separator ",\n")
    endwhile()
    while(ARG_NUMBERS)
        list(POP_FRONT ARG_NUMBERS key value)
        string(APPEND json ",\n  \"${key}\": ${value}")
    endwhile()
    file(GENERATE OUTPUT ${ARG_FILE} CONTENT "${json}\n}\n")
endfunction()
