# Cross build of the macOS arm64 images from Linux (cmake/macos/DarwinToolchain.cmake).
set(TAVELMORINE_MACOS_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/macos/DarwinToolchain.cmake)
