#pragma once

// The plug-in's entry point as every plug-in file built from the effect
// declares and exports it: one function, exported as VSTPluginMain and, for
// hosts that still look for it, as main (same address, see the export lists
// in cmake/).
#include "audioeffect.h"

VST_EXPORT VST_HOST_ENTRY AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

// Stated once after the definition of VSTPluginMain. ELF: a second global
// name for the same code. (On Windows the definition file adds the second
// export entry.)
#if defined(_WIN32)
#define TAVELMORINE_VST_LEGACY_MAIN static_assert(true)
#else
#define TAVELMORINE_VST_LEGACY_MAIN                                                                \
    extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) AEffect* legacyMain( \
        audioMasterCallback audioMaster) __asm__("main")
#endif
