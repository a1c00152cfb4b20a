// Compile-only: the layout facts hosts rely on, checked on every target.
#include <cstddef>

#include "vst2_abi.h"

static_assert(sizeof(VstInt32) == 4);
static_assert(sizeof(VstIntPtr) == sizeof(void*), "VstIntPtr is pointer-sized");
static_assert(sizeof(ERect) == 8);
static_assert(kEffectMagic == fourCharacterCode('V', 's', 't', 'P'));
// Four-character codes are big-endian: the first character in the top byte.
static_assert(fourCharacterCode('V', 's', 't', 'P') == 0x56737450);
static_assert(effFlagsHasEditor == 0x1 && effFlagsCanReplacing == 0x10 && effFlagsProgramChunks == 0x20);
static_assert(effFlagsIsSynth == 0x100 && effFlagsNoSoundInStop == 0x200 && effFlagsCanDoubleReplacing == 0x1000);

// Each line gives both offsets and the pointer size picks one, so a single list serves 32- and
// 64-bit targets. A moved field stops the build with its name in the message.
#define PIN(field, offset32, offset64)                                                       \
    static_assert(offsetof(AEffect, field) == (sizeof(void*) == 4 ? (offset32) : (offset64)), \
                  "AEffect::" #field " offset")

PIN(magic, 0, 0);
// With 8-byte pointers, 4 bytes of padding follow magic, so this lands on 8 instead of 4.
PIN(dispatcher, 4, 8);
PIN(process, 8, 16);
PIN(setParameter, 12, 24);
PIN(getParameter, 16, 32);
PIN(numPrograms, 20, 40);
PIN(numParams, 24, 44);
PIN(numInputs, 28, 48);
PIN(numOutputs, 32, 52);
PIN(flags, 36, 56);
// On 64-bit, flags ends at 60 and padding brings this to 64; on 32-bit it follows directly at 40.
PIN(resvd1, 40, 64);
PIN(resvd2, 44, 72);
PIN(initialDelay, 48, 80);
PIN(realQualities, 52, 84);
PIN(offQualities, 56, 88);
PIN(ioRatio, 60, 92);
PIN(object, 64, 96);
PIN(user, 68, 104);
PIN(uniqueID, 72, 112);
PIN(version, 76, 116);
PIN(processReplacing, 80, 120);
PIN(processDoubleReplacing, 84, 128);
PIN(future, 88, 136);
#undef PIN

// The 56 bytes of future end the record: 88 + 56 = 144 and 136 + 56 = 192, with no padding after
// them.
static_assert(sizeof(AEffect) == (sizeof(void*) == 4 ? 144 : 192), "AEffect size");
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "only 32- and 64-bit targets");
