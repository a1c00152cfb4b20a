# What a check of a macOS bundle from its files needs: the minimum macOS the
# build targets, Debian's interpreter (which Debian's python3-macholib
# serves) and the LLVM tools that read the image.
include(${PROJECT_SOURCE_DIR}/cmake/macos/MinimumVersion.cmake)
find_program(TAVELMORINE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(TAVELMORINE_LLVM_OBJDUMP llvm-objdump-19 REQUIRED)
find_program(TAVELMORINE_LLVM_NM llvm-nm-19 REQUIRED)
find_program(TAVELMORINE_LLVM_DWARFDUMP llvm-dwarfdump-19 REQUIRED)
