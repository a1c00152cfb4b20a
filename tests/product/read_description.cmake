# Runs the product description's reader as the build does, on one file:
# cmake -DDESCRIPTION=file -DVERSION=x.y.z -DOUTPUT_DIR=dir -P read_description.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../product/product.cmake)
tavelmorine_read_product(VERSION ${VERSION} OUTPUT_DIR ${OUTPUT_DIR} DESCRIPTION ${DESCRIPTION})
message(STATUS "read ${DESCRIPTION}: ${TAVELMORINE_PRODUCT} ${TAVELMORINE_VERSION}")
