// AudioToolbox's Audio Unit interface, for building the macOS component
// where the framework's headers are not installed.
#pragma once

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioUnitProperties.h>
