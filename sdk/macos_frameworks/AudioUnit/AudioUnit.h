// The AudioUnit framework's umbrella: on current systems its interface lives
// in AudioToolbox. For building the macOS component where the framework's
// headers are not installed.
#pragma once

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioUnitProperties.h>
