# GoogleTest built from Debian's sources (package googletest) for a cross
# build, with the imported names that find_package(GTest) gives natively.
set(TAVELMORINE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${TAVELMORINE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${TAVELMORINE_GOOGLETEST_SOURCE}; run scripts/deps.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TAVELMORINE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_library})
        add_library(GTest::${_library} ALIAS ${_library})
    endif()
endforeach()
