#pragma once

#include <cstdint>

#include "vst2_abi.h"

namespace vsthost {

// The host side of the interface: answers audioMasterVersion with the
// configured version (2400 unless told otherwise) and 0 to everything else.
// Any thread: plug-ins may call it from wherever the host called them.
VST_HOST_ENTRY VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                  void* ptr, float opt);

// What the host answers to audioMasterVersion; 0 poses as a pre-2.0 host.
void setHostVersionAnswer(VstIntPtr version);
VstIntPtr hostVersionAnswer();

// How often the plug-ins have called the host with this opcode.
std::uint64_t hostCallCount(VstInt32 opcode);
void resetHostCallCounts();

}  // namespace vsthost
