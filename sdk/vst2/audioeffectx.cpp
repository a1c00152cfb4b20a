/*
 * Answers the 2.x opcodes before the base class sees them, turning bool results into 1 or 0, and
 * hands the opcodes it does not list to AudioEffect::dispatcher. Its resume also asks the host for
 * MIDI events, so an override that still wants them has to call this one or wantEvents itself.
 */
#include "audioeffectx.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effProcessEvents: return processEvents(ptr);
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter: return text && string2parameter(index, text) ? 1 : 0;
        case effGetProgramNameIndexed: return text && getProgramNameIndexed(saturate(value), index, text) ? 1 : 0;
        case effGetInputProperties: return ptr && getInputProperties(index, ptr) ? 1 : 0;
        case effGetOutputProperties: return ptr && getOutputProperties(index, ptr) ? 1 : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effSetSpeakerArrangement:
            // The input arrangement is a pointer carried in the integer argument, which works
            // because VstIntPtr is pointer-sized. Either pointer may arrive null.
            return setSpeakerArrangement(reinterpret_cast<void*>(value), ptr) ? 1 : 0;
        case effSetBypass: return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName: return text && getEffectName(text) ? 1 : 0;
        case effGetVendorString: return text && getVendorString(text) ? 1 : 0;
        case effGetProductString: return text && getProductString(text) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        // A capability text the host forgot to pass is no capability.
        case effCanDo: return text ? canDo(text) : -1;
        case effGetTailSize: return getTailSize();
        case effGetParameterProperties: return ptr && getParameterProperties(index, ptr) ? 1 : 0;
        case effGetVstVersion: return getVstVersion();
        case effStartProcess: return startProcess();
        case effStopProcess: return stopProcess();
        case effSetProcessPrecision: return setProcessPrecision(saturate(value)) ? 1 : 0;
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    char receiveMidi[] = "receiveVstMidiEvent";
    // Only a definite 1 counts; 0 (cannot tell) and -1 (no) both leave the host unasked.
    if (canDo(receiveMidi) == 1) wantEvents();
}

void AudioEffectX::wantEvents() {
    if (audioMaster) audioMaster(&cEffect, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
}
