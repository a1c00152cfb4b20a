# Our VST 2.4 layer's sources, for every build that compiles them (the layer
# library and the fuzz target, which builds them with its own compiler).
set(TAVELMORINE_VST2_SDK_SOURCES audioeffect.cpp audioeffectx.cpp)
list(TRANSFORM TAVELMORINE_VST2_SDK_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
