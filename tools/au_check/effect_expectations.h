#pragma once

// What the Audio Unit checker expects of this effect in particular: who it
// is (from the product description), its parameter, its fixed answers. The
// cases hold the rules every version 2 effect unit must follow; the facts of
// this one are here.

#include <cstdint>

#include "effect_info.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost::check::expected {

namespace product = tavelmorine::info;

inline constexpr const char* kEntryName = product::au::kEntryName;
inline constexpr long kVersion = static_cast<long>(product::au::kComponentVersion);

// The one parameter, global scope.
inline constexpr const product::ParameterInfo& kAsymInfo = product::kParameters[product::kParameterAsym];
inline constexpr AudioUnitParameterID kAsymID = product::kParameterAsym;
inline constexpr const char* kAsymName = kAsymInfo.name;
inline constexpr float kAsymMinimum = kAsymInfo.minValue;
inline constexpr float kAsymMaximum = kAsymInfo.maxValue;
inline constexpr float kAsymDefault = kAsymInfo.defaultValue;
inline constexpr AudioUnitParameterUnit kAsymUnit = kAudioUnitParameterUnit_Generic;
// Writable, readable, with a name string the host must not release.
inline constexpr UInt32 kAsymFlags = 0xC8000000u;
// At this value the curve is off: the output is the input plus the tiny
// dither; at kStrongValue it differs from the input well above that.
inline constexpr float kNeutralValue = 0.5f;
inline constexpr float kStrongValue = 1.0f;
inline constexpr float kDitherBound = 1e-5f;   // |out - in| at the neutral value, ordinary audio
inline constexpr float kChangedBound = 1e-3f;  // a change in Asym shows at least this much somewhere

// Latency and tail, seconds.
inline constexpr double kLatency = 0.0;
inline constexpr double kTailTime = 0.0;

// The largest block before the host raises it, and the one the checker sets.
inline constexpr UInt32 kDefaultMaximumFrames = 1156;
inline constexpr UInt32 kRaisedMaximumFrames = 4096;

}  // namespace auhost::check::expected
