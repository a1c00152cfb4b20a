#pragma once

#include <cstdint>

namespace vsthost {

// A new parameter value, set between blocks: before block `block` (counted
// from 0) is processed.
struct ParameterChange {
    std::int64_t block;
    int index;
    float value;
};

}  // namespace vsthost
