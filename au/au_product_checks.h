// The effect's code against the product description: a description this
// code cannot serve stops the build here instead of misleading a host.
#pragma once

#include <string_view>

#include "au_platform.h"
#include "effect_info.h"

namespace tavelmorine::info::checks {

// The class is an effect unit (it derives from the effect base), so that is
// how it must register.
static_assert(au::kComponentType == kAudioUnitType_Effect);
// One parameter, Asym, read by every kernel; its name goes out whole.
static_assert(kParameterCount == 1 && kParameterAsym == 0, "the kernels read Asym and nothing else");
static_assert(std::string_view(TAVELMORINE_PARAMETER_ASYM_NAME) == kParameters[kParameterAsym].name);
static_assert(sizeof(TAVELMORINE_PARAMETER_ASYM_NAME) <= sizeof(AudioUnitParameterInfo{}.name));
// Version() answers this number, which the registration carries too.
static_assert(au::kComponentVersion == ((unsigned(kVersionMajor) << 16) | (unsigned(kVersionMinor) << 8) |
                                        unsigned(kVersionPatch)));

}  // namespace tavelmorine::info::checks
