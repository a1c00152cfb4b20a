#pragma once

#include <cstdint>

#include "core_reference.h"
#include "plugin_instance.h"

namespace vsthost::check {

// Reads an instance's two noise generator states back from one silent
// frame processed in double precision at the parameter's centre, where the
// curve is off: each output sample is its generator's state times the
// silence scale. The frame advances the generators as any frame does
// (afterOneSilentFrame gives their states after it); the instance is left at
// the centre. A state that the output does not give back reads as 0.
Seeds readSeeds(PluginInstance& instance);

// The states that readSeeds left behind, from the ones it read.
Seeds afterOneSilentFrame(Seeds seeds);

}  // namespace vsthost::check
