# The signal core's sources, for every build that compiles them (the core
# library and the fuzz target, which builds them with its own compiler).
set(TAVELMORINE_CORE_SOURCES
    fused_multiply_add.cpp
    stereo_block.cpp
    stereo_block_sse2.cpp
    stereo_block_avx2.cpp
    stereo_block_neon.cpp
    stereo_noise.cpp
    stereo_noise_avx2.cpp
    channel_noise.cpp
    channel_noise_avx2.cpp
    channel_block_sse2.cpp
    channel_block_avx2.cpp
    channel_extended_dither.cpp
    extended_dither_portable.cpp)
list(TRANSFORM TAVELMORINE_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
