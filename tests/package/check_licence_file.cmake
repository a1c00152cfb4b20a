# Runs the licence check as the build does, on one file:
# cmake -DFILE=path -DLICENCE=id -DVENDOR=name -P check_licence_file.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../package/licence_check.cmake)
tavelmorine_check_licence(FILE ${FILE} LICENCE ${LICENCE} VENDOR ${VENDOR})
message(STATUS "${FILE}: ${LICENCE}, held by ${VENDOR}")
