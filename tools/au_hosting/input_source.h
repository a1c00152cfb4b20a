#pragma once

#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

// Where a hosted unit's input comes from; called from the unit's render.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual OSStatus fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                          AudioBufferList& buffers) = 0;  // audio thread
};

}  // namespace auhost
