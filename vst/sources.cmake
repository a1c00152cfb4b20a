# The VST effect's sources (without the entry points), for the effect library
# and the fuzz target.
set(TAVELMORINE_VST_EFFECT_SOURCES tavelmorine.cpp chunk_store.cpp)
list(TRANSFORM TAVELMORINE_VST_EFFECT_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
