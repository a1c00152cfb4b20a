# The C++ runtime linked into the macOS bundle: Zig builds libc++ and
# libc++abi for the build's processor from the sources in its package (it does so
# while linking any C++ program), and the archives are copied out, for
# x86-64 with their compact unwind sections removed, like our own objects.
#
# Defines the imported library tavelmorine_macos_cxx_runtime.

set(_runtime_dir ${CMAKE_BINARY_DIR}/cxx_runtime)
set(_archives ${_runtime_dir}/libc++.a ${_runtime_dir}/libc++abi.a)
add_custom_command(
    OUTPUT ${_archives}
    COMMAND ${CMAKE_COMMAND}
            -DZIG=${TAVELMORINE_ZIG_DIR}/zig
            -DOBJCOPY=${TAVELMORINE_OBJCOPY}
            -DKEEP_COMPACT_UNWIND=${TAVELMORINE_MACOS_KEEP_COMPACT_UNWIND}
            -DTARGET=${TAVELMORINE_MACOS_ZIG_ARCH}-macos.${TAVELMORINE_MACOS_MINIMUM}
            -DWORK_DIR=${_runtime_dir}/work
            -DOUTPUT_DIR=${_runtime_dir}
            -P ${CMAKE_CURRENT_LIST_DIR}/build_cxx_runtime.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/build_cxx_runtime.cmake
    COMMENT "Building libc++ and libc++abi for macOS ${TAVELMORINE_MACOS_ARCH}"
    VERBATIM)
add_custom_target(tavelmorine_macos_cxx_archives DEPENDS ${_archives})

add_library(tavelmorine_macos_cxx_runtime INTERFACE)
target_link_libraries(tavelmorine_macos_cxx_runtime INTERFACE ${_archives})
add_dependencies(tavelmorine_macos_cxx_runtime tavelmorine_macos_cxx_archives)
