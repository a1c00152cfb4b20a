#pragma once

// Base class of a VST 2.4 effect: owns the AEffect record, turns the host's
// callbacks into virtual calls and answers what the effect leaves alone.

#include "vst2_abi.h"

class AudioEffect {
public:
    AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params);
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record handed to the host; valid until effClose.
    AEffect* getAeffect() { return &cEffect; }

    // any thread, serialised by the host; the opcodes of the 1.0/2.0 interface.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // any thread, not during process
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }

    // audio thread
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

    // any thread
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }

    // any thread, not during process
    virtual void setProgram(VstInt32 program);
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { copyEmpty(name); }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { copyEmpty(label); }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { copyEmpty(text); }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { copyEmpty(text); }
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

    // Setters for the record, called from the effect's constructor.
    virtual void setUniqueID(VstInt32 iD) { cEffect.uniqueID = iD; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // Writes value with its integer digits, a point and truncated (never
    // rounded) fraction digits up to maxLen characters, then a NUL.
    static void float2string(float value, char* text, VstInt32 maxLen);

protected:
    // Host entry trampolines: recover the effect from the record and call it.
    VST_HOST_ENTRY static VstIntPtr VSTCALLBACK dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                                                    VstIntPtr value, void* ptr, float opt);
    VST_HOST_ENTRY static void VSTCALLBACK processClass(AEffect* e, float** inputs, float** outputs,
                                                        VstInt32 sampleFrames);
    VST_HOST_ENTRY static void VSTCALLBACK processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                                                 VstInt32 sampleFrames);
    VST_HOST_ENTRY static void VSTCALLBACK processClassDoubleReplacing(AEffect* e, double** inputs,
                                                                       double** outputs, VstInt32 sampleFrames);
    VST_HOST_ENTRY static void VSTCALLBACK setParameterClass(AEffect* e, VstInt32 index, float value);
    VST_HOST_ENTRY static float VSTCALLBACK getParameterClass(AEffect* e, VstInt32 index);

    static AudioEffect* fromRecord(AEffect* e);
    // Counts and sizes travel as pointer-sized values; a value beyond what an
    // int32 holds is passed on as the nearest int32.
    static VstInt32 saturate(VstIntPtr value);

    audioMasterCallback audioMaster;
    AEffect cEffect;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;

private:
    void setFlag(VstInt32 flag, bool state);
    static void copyEmpty(char* text);
};

// Defined once by every plug-in: creates its effect, or answers null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
