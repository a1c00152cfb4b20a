# Cross build for Windows with mingw-w64. The preset names the processor:
# TAVELMORINE_MINGW_PROCESSOR x86_64 (64-bit) or i686 (32-bit, SSE2).
if(NOT TAVELMORINE_MINGW_PROCESSOR MATCHES "^(x86_64|i686)$")
    message(FATAL_ERROR "set TAVELMORINE_MINGW_PROCESSOR to x86_64 or i686")
endif()
# The compiler checks run in projects of their own: they need the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVELMORINE_MINGW_PROCESSOR)
set(_triplet ${TAVELMORINE_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TAVELMORINE_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
