/*
 * Walks a single audited instance through the plug-in interface in the order of a host's session:
 * start, text and property requests, settings, parameter, chunks, audio, stop and close. Answers
 * are dropped, except for the chunk's size and address, so a problem shows only through the audit
 * hook that each call passes through. The order matters at both ends: resume sets the rate and
 * largest block before audio runs, and processing is switched off before the close.
 */
#include "session.h"

#include <array>
#include <cstring>
#include <vector>

#include "checker_audit.h"
#include "plugin_instance.h"

namespace vsthost::check {

void exerciseEveryCallback(const std::shared_ptr<PluginLibrary>& library, bool quick) {
    PluginInstance effect(library, &checkerAudit());
    effect.resume(44100.0f, 512);
    // Generous buffers: this walk is about the calls, text-bounds about sizes.
    std::array<char, 512> text{};
    for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString, effGetProgramName}) {
        effect.dispatch(opcode, 0, 0, text.data());
    }
    // Index 0 and 1 matter mainly to the pin requests, where they name the left and right channel.
    // The property opcodes fill a struct rather than text, which the 512 bytes also have to hold.
    for (VstInt32 index : {0, 1}) {
        for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName, effGetProgramNameIndexed,
                                effCanBeAutomated, effGetInputProperties, effGetOutputProperties,
                                effGetParameterProperties}) {
            // Cleared so that one request's answer is not still in the buffer when the next opcode
            // gets it.
            text.fill(0);
            effect.dispatch(opcode, index, 0, text.data());
        }
    }
    char name[] = "Checked";
    effect.dispatch(effSetProgramName, 0, 0, name);
    // The dispatcher takes a non-const pointer, so each literal is copied into the writable buffer
    // first. The empty string is asked as well.
    for (const char* capability : {"plugAsChannelInsert", "x2in2out", "receiveVstMidiEvent", "bypass", ""}) {
        std::strcpy(text.data(), capability);
        effect.dispatch(effCanDo, 0, 0, text.data());
    }
    char numberText[] = "0.5";
    effect.dispatch(effString2Parameter, 0, 0, numberText);
    for (VstInt32 opcode : {effGetProgram, effGetPlugCategory, effGetVendorVersion, effGetTailSize, effGetVstVersion,
                            effStartProcess, effStopProcess, effEditClose, effEditIdle}) {
        effect.dispatch(opcode);
    }
    effect.dispatch(effSetProgram, 0, 0);
    effect.dispatch(effSetBypass, 0, 0);
    effect.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64);
    effect.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32);
    // The plug-in answers by storing a pointer to its own rectangle here, so it gets the address
    // of the pointer.
    void* rectangle = nullptr;
    effect.dispatch(effEditGetRect, 0, 0, &rectangle);
    // Deprecated and unknown numbers get the default answer.
    for (VstInt32 opcode : {9, 16, 17, 18, 20, 21, 22, 28, 30, 31, 32, 36, 37, 43, 46, 53, 54, 55, 57, 90, 1000}) {
        text.fill(0);
        effect.dispatch(opcode, 0, 0, text.data());
    }
    for (float value : {0.0f, 0.25f, 1.0f, 0.5f}) {
        effect.setParameter(0, value);
        effect.getParameter(0);
    }
    // Index 0 asks for the whole bank, 1 for the current program.
    for (VstInt32 isPreset : {0, 1}) {
        void* chunk = nullptr;
        const VstIntPtr size = effect.dispatch(effGetChunk, isPreset, 0, &chunk);
        if (size > 0 && chunk != nullptr) {
            // The chunk's memory is the plug-in's own. Handing back a copy keeps effSetChunk from
            // reading the very memory it may be rewriting.
            std::vector<unsigned char> copy(static_cast<const unsigned char*>(chunk),
                                            static_cast<const unsigned char*>(chunk) + size);
            effect.dispatch(effSetChunk, isPreset, size, copy.data());
        }
    }

    // The same 512 that resume announced as the largest block; a longer one would break that
    // promise to the plug-in.
    constexpr VstInt32 kLongest = 512;
    std::vector<float> floats[4];
    std::vector<double> doubles[4];
    // Channels 0 and 1 are the inputs, 2 and 3 the outputs, so this walk never processes in place.
    for (int c = 0; c < 4; ++c) {
        floats[c].assign(kLongest, 0.25f);
        doubles[c].assign(kLongest, 0.25);
    }
    float* floatIn[2] = {floats[0].data(), floats[1].data()};
    float* floatOut[2] = {floats[2].data(), floats[3].data()};
    double* doubleIn[2] = {doubles[0].data(), doubles[1].data()};
    double* doubleOut[2] = {doubles[2].data(), doubles[3].data()};
    const int rounds = quick ? 2 : 10;
    for (int round = 0; round < rounds; ++round) {
        for (VstInt32 frames : {1, 17, 64, kLongest}) {
            // Even rounds use 0.9 and odd ones 0.1, so the two rounds of a quick run already cover
            // both values.
            effect.setParameter(0, round % 2 == 0 ? 0.9f : 0.1f);
            effect.processReplacing(floatIn, floatOut, frames);
            effect.processDoubleReplacing(doubleIn, doubleOut, frames);
        }
        // Suspends and resumes after each round, which leaves the effect running after the last
        // one; hence the extra suspend below.
        effect.dispatch(effMainsChanged, 0, 0);
        effect.dispatch(effMainsChanged, 0, 1);
    }
    effect.dispatch(effMainsChanged, 0, 0);
    // Closing here clears the instance's effect pointer, so the destructor sends no second
    // effClose.
    effect.close();
}

}  // namespace vsthost::check
