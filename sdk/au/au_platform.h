// The one seam between our Audio Unit classes and the system: on macOS the
// frameworks (Apple's on a Mac with its SDK, the declarations of
// sdk/macos_frameworks in the cross build), elsewhere the Linux stand-ins of
// sdk/macos_on_linux, which include those same declarations and add what the
// Linux library needs. Nothing else in sdk/au or au/ includes a system
// header of the audio interfaces.
#pragma once

#if defined(__APPLE__)
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#else
#include "macos_on_linux/audio_unit_calls.h"
#include "macos_on_linux/audio_unit_types.h"
#include "macos_on_linux/component_manager.h"
#include "macos_on_linux/core_foundation.h"
#endif
