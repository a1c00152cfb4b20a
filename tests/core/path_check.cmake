# tavelmorine_path_check(PROGRAM name TEST prefix [X86_ONLY])
# A differential check of the core's paths, built from PROGRAM.cpp in the
# calling folder for every target. The Linux build runs it as TEST.linux and
# the Windows builds of it under Wine as TEST.win64 and TEST.win32; a cross
# build runs only its own. X86_ONLY: the paths it compares exist on x86 alone.
function(tavelmorine_path_check)
    cmake_parse_arguments(ARG "X86_ONLY" "PROGRAM;TEST" "" ${ARGN})
    add_executable(${ARG_PROGRAM} ${ARG_PROGRAM}.cpp)
    target_link_libraries(${ARG_PROGRAM} PRIVATE tavelmorine_core)
    target_include_directories(${ARG_PROGRAM} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    if(WIN32)
        target_link_options(${ARG_PROGRAM} PRIVATE -static)
        return()
    endif()
    if(ARG_X86_ONLY AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
        return()
    endif()
    add_test(NAME ${ARG_TEST}.linux COMMAND ${ARG_PROGRAM})
    # The Windows builds are the x86-64 suite's to run.
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(target IN ITEMS "win64;${TAVELMORINE_WIN64_DIR}" "win32;${TAVELMORINE_WIN32_DIR}")
        list(GET target 0 name)
        list(GET target 1 dir)
        # A missing Windows build makes wine fail, and the test with it.
        tavelmorine_add_wine_test(NAME ${ARG_TEST}.${name} COMMAND ${dir}/${folder}/${ARG_PROGRAM}.exe)
    endforeach()
endfunction()
