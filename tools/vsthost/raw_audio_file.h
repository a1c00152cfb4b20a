#pragma once

#include <string>

#include "stereo_signal.h"

namespace vsthost {

// Headerless interleaved stereo: left, right, left, right...
template <typename Sample>
StereoSignal<Sample> readRawStereo(const std::string& path);
template <typename Sample>
void writeRawStereo(const std::string& path, const StereoSignal<Sample>& signal);

}  // namespace vsthost
