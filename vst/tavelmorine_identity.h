#pragma once

// Who the effect says it is. The build reads kEffectName from here for the
// plug-in's file names and kVendorVersion to check the project version.

#include "vst2_abi.h"

namespace tavelmorine::identity {

inline constexpr char kEffectName[] = "Tavelmorine";
inline constexpr char kVendorString[] = "quennibolt";
inline constexpr char kProductString[] = "quennibolt Tavelmorine";
inline constexpr VstInt32 kVendorVersion = 1000;
inline constexpr VstInt32 kUniqueID = fourCharacterCode('v', 'q', 'z', 'x');
inline constexpr VstInt32 kPlugCategory = kPlugCategEffect;
inline constexpr VstInt32 kNumInputs = 2;
inline constexpr VstInt32 kNumOutputs = 2;
inline constexpr VstInt32 kNumPrograms = 0;
inline constexpr VstInt32 kNumParams = 1;
inline constexpr char kParameterAName[] = "Asym";
inline constexpr char kParameterALabel[] = "";
inline constexpr char kDefaultProgramName[] = "Default";
// Capabilities answered yes; every other text is answered no.
inline constexpr const char* kCanDo[] = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};

// Hosts receive every text whole: each fits its limit.
static_assert(sizeof kEffectName - 1 <= kVstMaxEffectNameLen);
static_assert(sizeof kVendorString - 1 <= kVstMaxVendorStrLen);
static_assert(sizeof kProductString - 1 <= kVstMaxProductStrLen);
static_assert(sizeof kParameterAName - 1 <= kVstMaxParamStrLen);
static_assert(sizeof kDefaultProgramName - 1 <= kVstMaxProgNameLen);
static_assert(kUniqueID == 0x76717A78);

}  // namespace tavelmorine::identity
