#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace check_support {

// What a checker fills the samples past a block with, which the plug-in must
// leave alone: a quiet NaN whose payload no arithmetic produces.
template <typename Sample>
Sample guardSample() {
    if constexpr (sizeof(Sample) == 4)
        return std::bit_cast<float>(std::uint32_t{0x7FC0BEEFu});
    else
        return std::bit_cast<double>(std::uint64_t{0x7FF8DEADBEEF0001ull});
}

// The sample still holds the guard, bit for bit.
template <typename Sample>
bool holdsGuard(Sample value) {
    const Sample guard = guardSample<Sample>();
    return std::memcmp(&value, &guard, sizeof value) == 0;
}

}  // namespace check_support
