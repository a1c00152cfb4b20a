// The plug-in's entry point, declared and exported as entry_point.h says.
#include "entry_point.h"

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr) return nullptr;
    // A host older than 2.0 answers 0 and gets nothing.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

TAVELMORINE_VST_LEGACY_MAIN;
