#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "automation.h"
#include "stereo_processor.h"

namespace tavelmorine::render {

class AudioReader;
class AudioWriter;

enum class Precision { float32, float64 };

struct RenderSettings {
    int blockFrames = 512;
    Precision precision = Precision::float32;
    std::optional<float> asym;                 // set once before the first block
    const AsymAutomation* automation = nullptr;  // evaluated at every block's first frame
};

struct RenderHooks {
    std::function<void(std::int64_t framesDone)> progress;
    std::function<bool()> cancelled;  // checked between blocks
};

// Streams the whole reader through the processor into the writer, one block
// at a time, as a host drives an effect: Asym changes land on block
// boundaries only. Returns the number of frames rendered.
std::int64_t renderStream(AudioReader& reader, AudioWriter& writer, StereoProcessor& processor,
                          const RenderSettings& settings, const RenderHooks& hooks = {});

}  // namespace tavelmorine::render
