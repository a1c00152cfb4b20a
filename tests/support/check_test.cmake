# What the checkers' tests share: a checker's run as a test, its verdict read
# case by case by tests/vst/check/run_check.cmake.

# True in a build under the sanitizers, where the heap monitor's and the
# timing's fixtures mean nothing.
string(REGEX MATCH "-fsanitize" TAVELMORINE_TESTS_SANITIZED
       "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_RELEASE}")

# tavelmorine_check_test(NAME name COMMAND ... [EXPECT_FAILED cases...] [REQUIRES files...] [DIRECTORY dir]
#                        [NONE_PASSING] [LABELS ...] [TIMEOUT seconds] [TIMING_CASES cases...]
#                        [EXPECT_OUTPUT texts...])
# Exactly the cases EXPECT_FAILED fail, and none passes where NONE_PASSING
# is given; the output says each of EXPECT_OUTPUT word for word (texts
# without '|' or ';'); the files REQUIRES must exist first. The command runs in
# DIRECTORY, the build's top directory unless given.
function(tavelmorine_check_test)
    cmake_parse_arguments(ARG "NONE_PASSING" "NAME;DIRECTORY;TIMEOUT" "COMMAND;EXPECT_FAILED;REQUIRES;LABELS;TIMING_CASES;EXPECT_OUTPUT"
                          ${ARGN})
    if(NOT ARG_DIRECTORY)
        set(ARG_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    # A case in TIMING_CASES times the plug-in, and a loaded machine blurs any
    # timing: its figure for the effect itself is the benchmarks' job. A test
    # runs it only where it must fail (fixtures several times over its limit,
    # or whose every case fails), and never under an emulator, whose own
    # costs it would measure.
    foreach(timed IN LISTS ARG_TIMING_CASES)
        if(CMAKE_CROSSCOMPILING_EMULATOR)
            list(REMOVE_ITEM ARG_EXPECT_FAILED ${timed})
        endif()
        if(NOT timed IN_LIST ARG_EXPECT_FAILED)
            list(APPEND ARG_COMMAND --skip ${timed})
        endif()
    endforeach()
    string(REPLACE ";" "|" command "${ARG_COMMAND}")
    string(REPLACE ";" "|" expected "${ARG_EXPECT_FAILED}")
    string(REPLACE ";" "|" required "${ARG_REQUIRES}")
    string(REPLACE ";" "|" outputs "${ARG_EXPECT_OUTPUT}")
    add_test(NAME ${ARG_NAME} COMMAND ${CMAKE_COMMAND} "-DCHECK_COMMAND=${command}" "-DEXPECT_FAILED=${expected}"
             "-DREQUIRED_FILES=${required}" "-DWORKING_DIRECTORY=${ARG_DIRECTORY}"
             "-DEXPECT_NONE_PASSED=${ARG_NONE_PASSING}" "-DEXPECT_OUTPUT=${outputs}" -P ${PROJECT_SOURCE_DIR}/tests/vst/check/run_check.cmake)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# tavelmorine_add_fixture_plugin(name SHARED|MODULE SOURCES files... LIBRARIES targets... [SUFFIX suffix]
#                                [VERSION_SCRIPT map])
# A broken fixture plug-in built as the real one is: no "lib" prefix, only
# what its code marks exported visible, and with VERSION_SCRIPT the real
# export list (left out for a fixture whose fault is an extra export).
function(tavelmorine_add_fixture_plugin name type)
    cmake_parse_arguments(ARG "" "SUFFIX;VERSION_SCRIPT" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} ${type} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(ARG_SUFFIX)
        set_target_properties(${name} PROPERTIES SUFFIX ${ARG_SUFFIX})
    endif()
    if(ARG_VERSION_SCRIPT)
        target_link_options(${name} PRIVATE "LINKER:--version-script=${ARG_VERSION_SCRIPT}")
    endif()
endfunction()
