#pragma once

#include <cstddef>
#include <vector>

#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

// An AudioBufferList with its own sample memory, one buffer per channel.
class HostBuffers {
public:
    HostBuffers(UInt32 channels, UInt32 maxFrames);
    // frames per buffer; with nullData the unit is asked to supply the memory.
    AudioBufferList& prepare(UInt32 frames, bool nullData = false);
    AudioBufferList& list() { return *reinterpret_cast<AudioBufferList*>(list_.data()); }
    float* channel(UInt32 index) { return samples_[index].data(); }
    // The buffer the unit delivered into (may be the unit's own).
    const float* delivered(UInt32 index);

private:
    std::vector<std::max_align_t> list_;
    std::vector<std::vector<float>> samples_;
};

}  // namespace auhost
