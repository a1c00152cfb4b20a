#pragma once

#include <string>

#include "vst2_abi.h"

namespace vsthost::check {

// Empty when `entry` gives an effect the checker can drive: not null, with
// the VST mark, a dispatcher, a float process callback and two inputs and
// two outputs. Otherwise what is wrong, in words. A usable effect is opened
// and closed again; an unusable one is closed where it has a dispatcher.
std::string unusableEffectProblem(VstPluginMainProc entry);

}  // namespace vsthost::check
