#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "audioeffectx.h"
#include "chunk_store.h"
#include "spin_lock.h"
#include "core/channel_state.h"
#include "core/stereo_noise_carry.h"

// The asymmetric saturation as a VST 2.4 effect: one parameter, Asym, two
// channels in and out, state saved as a 4-byte chunk.
class Tavelmorine : public AudioEffectX {
public:
    explicit Tavelmorine(audioMasterCallback master);
    ~Tavelmorine() override;

    // audio thread
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // any thread
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // any thread, any number at once
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    VstInt32 getChunk(void** data, bool isPreset = false) override;

    // any thread, not during process; the host serialises these.
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) override;

    // any thread; never change after construction.
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstInt32 getPlugCategory() override;

private:
    // Hosts may read and rename the program from two threads at once, as
    // they may save from two.
    tavelmorine::SpinLock programNameLock;
    char programName[kVstMaxProgNameLen + 1];
    // Transparent comparison: a host's text is looked up without a copy.
    std::set<std::string, std::less<>> canDoSet;
    // Written by the host's thread, read once per block by the audio thread;
    // relaxed order is all a lone value needs and costs a plain load/store.
    std::atomic<float> asym;
    tavelmorine::ChannelState left;
    tavelmorine::ChannelState right;
    // Noise orbits formed ahead by one block for the next: audio thread only.
    tavelmorine::StereoNoiseCarry noiseCarry;
    tavelmorine::ChunkStore chunks;

    static_assert(std::atomic<float>::is_always_lock_free && sizeof(std::atomic<float>) == 4);
};
