// The plug-in's entry point: one function, exported as VSTPluginMain and,
// for hosts that still look for it, as main (same address, see the export
// lists in cmake/).

#include "audioeffect.h"

VST_EXPORT VST_HOST_ENTRY AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr) return nullptr;
    // A host older than 2.0 answers 0 and gets nothing.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

#if !defined(_WIN32)
// ELF: a second global name for the same code. (On Windows the definition
// file adds the second export entry.)
extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) AEffect* legacyMain(
    audioMasterCallback audioMaster) __asm__("main");
#endif
