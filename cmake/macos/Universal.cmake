# The universal macOS bundles: this x86-64 build links each bundle's x86-64
# slice, a nested build of the same sources for arm64 (build dir arm64/
# inside this one, cmake/darwin-arm64.cmake, the same build type and flags)
# links the arm64 slice, and llvm-lipo joins the two into the bundle's
# executable once its x86-64 slice is linked.
#
# tavelmorine_macos_arm64_build(TARGETS target...)
#     adds the nested build, which makes the named targets
# tavelmorine_macos_universal(TARGET target SLICE path)
#     makes target's bundle executable universal, with the arm64 slice that
#     the nested build writes at path

include(ExternalProject)
find_program(TAVELMORINE_LIPO llvm-lipo-19 REQUIRED)
set(TAVELMORINE_MACOS_ARM64_DIR ${CMAKE_BINARY_DIR}/arm64)

function(tavelmorine_macos_arm64_build)
    cmake_parse_arguments(ARG "" "" "TARGETS;BYPRODUCTS" ${ARGN})
    set(targets "")
    foreach(target IN LISTS ARG_TARGETS)
        list(APPEND targets --target ${target})
    endforeach()
    ExternalProject_Add(tavelmorine_macos_arm64_slices
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${TAVELMORINE_MACOS_ARM64_DIR}
        CMAKE_GENERATOR ${CMAKE_GENERATOR}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/darwin-arm64.cmake
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DCMAKE_C_FLAGS_RELEASE=${CMAKE_C_FLAGS_RELEASE}
            -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}
            -DTAVELMORINE_ZIG_DIR=${TAVELMORINE_ZIG_DIR}
            -DTAVELMORINE_WARNINGS_AS_ERRORS=${TAVELMORINE_WARNINGS_AS_ERRORS}
            -DTAVELMORINE_TESTS=OFF -DTAVELMORINE_BENCHMARKS=OFF -DTAVELMORINE_VST=OFF -DTAVELMORINE_TOOLS=OFF
            -DTAVELMORINE_MACOS_UNIVERSAL=OFF
        # Two jobs: the machines this builds on are shared.
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${TAVELMORINE_MACOS_ARM64_DIR} -j 2 ${targets}
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${ARG_BYPRODUCTS}
        INSTALL_COMMAND ""
        TEST_COMMAND ""
        USES_TERMINAL_BUILD ON)
endfunction()

function(tavelmorine_macos_universal)
    cmake_parse_arguments(ARG "" "TARGET;SLICE" "" ${ARGN})
    add_dependencies(${ARG_TARGET} tavelmorine_macos_arm64_slices)
    # A new arm64 slice relinks the x86-64 one, and so joins the two again.
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY LINK_DEPENDS ${ARG_SLICE})
    set(joined $<TARGET_FILE:${ARG_TARGET}>.universal)
    add_custom_command(TARGET ${ARG_TARGET} POST_BUILD
        COMMAND ${TAVELMORINE_LIPO} -create $<TARGET_FILE:${ARG_TARGET}> ${ARG_SLICE} -output ${joined}
        COMMAND ${CMAKE_COMMAND} -E rename ${joined} $<TARGET_FILE:${ARG_TARGET}>
        COMMENT "Joining the x86-64 and arm64 slices of $<TARGET_FILE_NAME:${ARG_TARGET}>"
        VERBATIM)
endfunction()
