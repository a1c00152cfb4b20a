# tavelmorine_macos_bundle(TARGET target EXTENSION ext PLIST file EXPORTS list [ARM64_SLICE path])
# Makes target a macOS bundle, Name.ext, with the property list PLIST, the
# exported-symbols list EXPORTS as its only exports, and unused code and
# libraries left out. A cross build puts the C++ runtime and the processor
# model inside (a toolchain's runtime library would otherwise supply the
# latter); a universal build joins the arm64 slice that the nested build
# writes at ARM64_SLICE.
function(tavelmorine_macos_bundle)
    cmake_parse_arguments(ARG "" "TARGET;EXTENSION;PLIST;EXPORTS;ARM64_SLICE" "" ${ARGN})
    set_target_properties(${ARG_TARGET} PROPERTIES
        BUNDLE TRUE
        BUNDLE_EXTENSION ${ARG_EXTENSION}
        MACOSX_BUNDLE_INFO_PLIST ${ARG_PLIST})
    target_link_options(${ARG_TARGET} PRIVATE
        "LINKER:-exported_symbols_list,${ARG_EXPORTS}" "LINKER:-dead_strip" "LINKER:-dead_strip_dylibs")
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY LINK_DEPENDS ${ARG_EXPORTS})
    if(TAVELMORINE_MACOS_CROSS)
        target_link_libraries(${ARG_TARGET} PRIVATE tavelmorine_macos_runtime tavelmorine_macos_cxx_runtime)
    endif()
    if(TAVELMORINE_MACOS_UNIVERSAL)
        tavelmorine_macos_universal(TARGET ${ARG_TARGET} SLICE ${ARG_ARM64_SLICE})
    endif()
endfunction()
