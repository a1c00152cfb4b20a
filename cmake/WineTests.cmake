# Tests that run the Windows builds under Wine, from the Linux suite.
# scripts/test.sh creates the prefix once per run (the first start is slow).
find_program(TAVELMORINE_WINE wine)
set(TAVELMORINE_WINEPREFIX "${PROJECT_SOURCE_DIR}/build/wineprefix" CACHE PATH "Wine prefix for the tests")

# tavelmorine_add_wine_test(NAME name COMMAND wine-program args...)
# Registers a test that runs the command under Wine with a quiet, shared prefix.
function(tavelmorine_add_wine_test)
    cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
    if(NOT TAVELMORINE_WINE)
        message(FATAL_ERROR "wine is required for ${ARG_NAME}; run scripts/test.sh, which installs it")
    endif()
    add_test(NAME ${ARG_NAME} COMMAND ${TAVELMORINE_WINE} ${ARG_COMMAND})
    set_tests_properties(${ARG_NAME} PROPERTIES
        ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${TAVELMORINE_WINEPREFIX};WINEDLLOVERRIDES=mscoree,mshtml="
        LABELS wine)
endfunction()

# Environment for tests that start Wine themselves (a Linux program that
# launches a Windows one and compares the results).
set(TAVELMORINE_WINE_ENVIRONMENT
    "WINEDEBUG=-all;WINEPREFIX=${TAVELMORINE_WINEPREFIX};WINEDLLOVERRIDES=mscoree,mshtml=;TAVELMORINE_WINE=${TAVELMORINE_WINE}")
