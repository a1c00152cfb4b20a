#pragma once

#include <cstddef>
#include <vector>

#include "input_source.h"

namespace auhost {

// Non-interleaved channels of a whole signal, handed out block by block;
// silence past the end.
class SignalInput : public InputSource {
public:
    explicit SignalInput(std::vector<std::vector<float>> channels) : channels_(std::move(channels)) {}
    OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                  AudioBufferList& buffers) override;  // audio thread
    void rewind() { position_ = 0; }
    // Report every block as silent (the input's own judgement, not checked).
    bool reportSilence = false;
    UInt32 calls = 0;
    UInt32 lastFrames = 0;

private:
    std::vector<std::vector<float>> channels_;
    std::size_t position_ = 0;
};

}  // namespace auhost
