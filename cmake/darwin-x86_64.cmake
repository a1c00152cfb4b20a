# Cross build of the macOS x86-64 images from Linux (cmake/macos/DarwinToolchain.cmake).
set(TAVELMORINE_MACOS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos/DarwinToolchain.cmake)
