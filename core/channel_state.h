#pragma once

#include <cstdint>

namespace tavelmorine {

// Everything one audio channel carries from sample to sample.
struct ChannelState {
    // h0..h3 of the last sample processed with a nonzero drive: what the curve
    // removed, and its first three successive differences.
    double history[4] = {0.0, 0.0, 0.0, 0.0};
    // xorshift generator state; never zero once seeded.
    std::uint32_t noise = 0;
};

}  // namespace tavelmorine
