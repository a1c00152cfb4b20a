#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "automation.h"
#include "stereo_processor.h"

namespace tavelmorine::audio_file {
class AudioReader;
class AudioWriter;
}  // namespace tavelmorine::audio_file

namespace tavelmorine::render {

using audio_file::AudioReader;
using audio_file::AudioWriter;

enum class Precision { float32, float64 };

// Asym set before block `block` (counted from 0) is processed, to any value
// the effect's parameter takes: a developer's run reaches values outside
// 0..1 that no automation lane can.
struct AsymChange {
    std::int64_t block;
    float asym;
};

struct RenderSettings {
    int blockFrames = 512;
    Precision precision = Precision::float32;
    std::optional<float> asym;                   // set once before the first block
    const AsymAutomation* automation = nullptr;  // evaluated at every block's first frame
    std::span<const AsymChange> changes;         // sorted by block; each sent as given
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
