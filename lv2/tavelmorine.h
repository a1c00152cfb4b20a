#pragma once

#include <cstdint>

#include "core/channel_state.h"
#include "core/stereo_seeds.h"

// The asymmetric saturation as an LV2 plug-in: stereo audio in and out and
// one control input, Asym. The port numbers are the ones in Tavelmorine.ttl.
class Tavelmorine {
public:
    enum Port : std::uint32_t {
        kInputLeft = 0,
        kInputRight = 1,
        kOutputLeft = 2,
        kOutputRight = 3,
        kAsym = 4,
        kPortCount = 5,
    };

    // Instantiation class: draws the two noise seeds, left then right, from
    // the C library's rand.
    Tavelmorine() noexcept;

    // Audio class. Stores the pointer only; a port number the plug-in does
    // not have is ignored.
    void connectPort(std::uint32_t port, void* data) noexcept;

    // Instantiation class. activate returns the signal state to what
    // instantiation made (empty histories, the seeds drawn then), so each
    // activation starts like a new instance; deactivate keeps everything.
    void activate() noexcept;
    void deactivate() noexcept;

    // Audio class: sampleCount frames through the stereo block processor,
    // with Asym read once per call. Real-time safe.
    void run(std::uint32_t sampleCount) noexcept;

private:
    void restart() noexcept;

    const float* inputs_[2] = {nullptr, nullptr};
    float* outputs_[2] = {nullptr, nullptr};
    const float* asymPort_ = nullptr;
    // The Asym value of the last block, kept when the port holds no number.
    float asym_;
    tavelmorine::StereoSeeds seeds_;
    tavelmorine::ChannelState left_;
    tavelmorine::ChannelState right_;
};
