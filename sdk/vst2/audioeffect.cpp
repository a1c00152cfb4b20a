/*
 * Turns the C function pointers of an AEffect record into virtual calls on the effect object that
 * holds it. The constructor fills the record; a host call then enters a static trampoline, which
 * recovers the object through fromRecord and calls the matching virtual method. Requests by opcode
 * take one more step through dispatcher, which picks the method to call. Closing takes that path
 * too and ends by deleting the object together with its record, so the record must not be used
 * afterwards.
 */
#include "audioeffect.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
    // Zero stands for every field not assigned below, among them flags, the reserved fields and
    // user, so no capability bit is set until a setter such as canProcessReplacing runs.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // fromRecord casts this pointer back to AudioEffect*, so it has to be stored as exactly that
    // type and not as a derived one.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processClassReplacing;
    cEffect.processDoubleReplacing = processClassDoubleReplacing;
}

VstInt32 AudioEffect::saturate(VstIntPtr value) {
    // A plain cast would keep the low 32 bits and turn 4294967297 into 1; here it becomes
    // 2147483647. Where VstIntPtr is 32 bits wide, neither test can be true.
    if (value > std::numeric_limits<VstInt32>::max()) return std::numeric_limits<VstInt32>::max();
    if (value < std::numeric_limits<VstInt32>::min()) return std::numeric_limits<VstInt32>::min();
    return static_cast<VstInt32>(value);
}

AudioEffect* AudioEffect::fromRecord(AEffect* e) {
    if (e == nullptr || e->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffect*>(e->object);
}

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                           float opt) {
    AudioEffect* effect = fromRecord(e);
    if (effect == nullptr) return 0;
    // No exception may unwind into the host's frames.
    try {
        // The close request runs on the whole object first, then the virtual destructor takes the
        // derived part with it. The answer is a fixed 1, because the effect's own answer is 0.
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// The deprecated accumulating process: this layer never announces it.
void AudioEffect::processClass(AEffect*, float**, float**, VstInt32) {}

void AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    if (AudioEffect* effect = fromRecord(e)) effect->processReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs, VstInt32 sampleFrames) {
    if (AudioEffect* effect = fromRecord(e)) effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) {
    if (AudioEffect* effect = fromRecord(e)) effect->setParameter(index, value);
}

float AudioEffect::getParameterClass(AEffect* e, VstInt32 index) {
    AudioEffect* effect = fromRecord(e);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram: setProgram(saturate(value)); return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName: if (text) setProgramName(text); return 0;
        case effGetProgramName: if (text) getProgramName(text); return 0;
        case effGetParamLabel: if (text) getParameterLabel(index, text); return 0;
        case effGetParamDisplay: if (text) getParameterDisplay(index, text); return 0;
        case effGetParamName: if (text) getParameterName(index, text); return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(saturate(value)); return 0;
        case effMainsChanged:
            if (value == 0) suspend();
            else resume();
            return 0;
        case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        // A null ptr reaches setChunk as it is, unlike in effGetChunk, so an override has to
        // handle it.
        case effSetChunk: return setChunk(ptr, saturate(value), index != 0);
        // There is no editor: effEditGetRect, effEditOpen, effEditClose and
        // effEditIdle take the default answer with every unknown opcode.
        default: return 0;
    }
}

void AudioEffect::setProgram(VstInt32 program) {
    // A number outside 0 to numPrograms - 1 leaves the current program as it was.
    if (program >= 0 && program < numPrograms) curProgram = program;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) cEffect.flags |= flag;
    else cEffect.flags &= ~flag;
}

void AudioEffect::copyEmpty(char* text) {
    if (text) *text = '\0';
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    if (text == nullptr) return;
    if (maxLen <= 0) {
        *text = '\0';
        return;
    }
    const auto limit = static_cast<std::size_t>(maxLen);
    // Widened first: every step below is exact in double for a float input.
    const double widened = value;
    const char* special = nullptr;
    if (std::isnan(widened)) special = "nan";
    else if (std::isinf(widened)) special = widened < 0.0 ? "-inf" : "inf";
    if (special == nullptr) {
        const bool negative = widened < 0.0;
        const double magnitude = std::fabs(widened);
        const double whole = std::floor(magnitude);
        char digits[24];
        std::size_t digitCount = 0;
        // The bound keeps the cast within 64 bits and the count at 18 digits or fewer, which
        // digits can hold. A larger value leaves digitCount at 0, which selects the "huge" text
        // below.
        if (whole < 1e18) {
            auto integer = static_cast<std::uint64_t>(whole);
            // Digits come out lowest first and are copied back in reverse. Testing at the end
            // gives a zero its one digit.
            do {
                digits[digitCount++] = static_cast<char>('0' + integer % 10);
                integer /= 10;
            } while (integer != 0);
        }
        // Counts sign, integer digits and point. With a limit of 8, 1234567 needs exactly 8 and is
        // written as "1234567.", while -1234567 needs 9 and becomes "-huge".
        const std::size_t needed = (negative ? 1 : 0) + digitCount + 1;
        if (digitCount == 0 || needed > limit) {
            // Too many integer digits to show with a point inside the limit.
            special = negative ? "-huge" : "huge";
        } else {
            std::size_t length = 0;
            if (negative) text[length++] = '-';
            while (digitCount > 0) text[length++] = digits[--digitCount];
            text[length++] = '.';
            double fraction = magnitude - whole;
            while (length < limit) {
                // Each round moves one decimal digit in front of the point and removes it: 0.75
                // gives 7.5, writes 7 and keeps 0.5, which then gives 5 and after that zeros.
                fraction *= 10.0;
                const double digit = std::floor(fraction);
                text[length++] = static_cast<char>('0' + static_cast<int>(digit));
                fraction -= digit;
            }
            text[length] = '\0';
            return;
        }
    }
    std::size_t length = 0;
    // The special texts obey the limit too: "-huge" with maxLen 3 is cut to "-hu".
    for (; length < limit && special[length] != '\0'; ++length) text[length] = special[length];
    text[length] = '\0';
}
