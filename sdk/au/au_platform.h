// The one seam between our Audio Unit classes and the system: on macOS the
// real frameworks, elsewhere the stand-ins of sdk/macos, which carry the same
// names and C signatures. Nothing else in sdk/au or au/ includes a system
// header of the audio interfaces.
#pragma once

#if defined(__APPLE__)
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#else
#include "macos/audio_unit_calls.h"
#include "macos/audio_unit_types.h"
#include "macos/component_manager.h"
#include "macos/core_foundation.h"
#endif
