#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin_library.h"

namespace vsthost::check {

// The processing grid: every sample rate x block size x precision x buffer
// layout, with the parameter swept, checked sample by sample.
struct GridReport {
    std::uint64_t combinations = 0;
    std::uint64_t frames = 0;
    std::uint64_t nonFinite = 0;     // NaN or infinite output from finite input within the finite peak
    std::uint64_t subnormal = 0;     // subnormal output samples
    std::uint64_t overruns = 0;      // samples written past the frame count (or by a call of no frames)
    std::uint64_t lastingNaN = 0;    // NaN output past the effect's NaN tail after a NaN burst
    std::string firstProblem;
};

GridReport runProcessingGrid(const std::shared_ptr<PluginLibrary>& library, bool quick);

}  // namespace vsthost::check
