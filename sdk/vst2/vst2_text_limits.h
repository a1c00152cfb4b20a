#pragma once

// Which dispatcher requests write a text into the host's buffer, and how
// many characters each may write before its NUL: the host's buffer holds
// the limit plus one byte. One table for the effect, the hosts, the checker
// and the fuzzer.

#include <cstddef>

#include "vst2_abi.h"

struct VstTextRequest {
    const char* name;   // the opcode's name, for reports
    VstInt32 opcode;    // ptr = the host's buffer
    VstInt32 maxChars;  // characters before the NUL
};

inline constexpr VstTextRequest kVstTextRequests[] = {
    {"effGetProgramName", effGetProgramName, kVstMaxProgNameLen},
    {"effGetParamLabel", effGetParamLabel, kVstMaxParamStrLen},
    {"effGetParamDisplay", effGetParamDisplay, kVstMaxParamStrLen},
    {"effGetParamName", effGetParamName, kVstMaxParamStrLen},
    {"effGetProgramNameIndexed", effGetProgramNameIndexed, kVstMaxProgNameLen},
    {"effGetEffectName", effGetEffectName, kVstMaxEffectNameLen},
    {"effGetVendorString", effGetVendorString, kVstMaxVendorStrLen},
    {"effGetProductString", effGetProductString, kVstMaxProductStrLen},
};

// The request's entry, or null for an opcode that writes no text.
constexpr const VstTextRequest* findTextRequest(VstInt32 opcode) {
    for (const VstTextRequest& request : kVstTextRequests) {
        if (request.opcode == opcode) return &request;
    }
    return nullptr;
}

// Characters the opcode may write before its NUL; 0 for an opcode that
// writes no text.
constexpr VstInt32 textLimit(VstInt32 opcode) {
    // A plain search: compile-time checks use it, and some sanitizer builds
    // cannot fold a pointer compared with null.
    for (const VstTextRequest& request : kVstTextRequests) {
        if (request.opcode == opcode) return request.maxChars;
    }
    return 0;
}
