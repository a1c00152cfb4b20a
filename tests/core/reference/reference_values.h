#pragma once

// Expected bit patterns computed from exact rational arithmetic by
// exact_reference.py, which writes reference_values.inc.
#include <cstdint>

namespace tavelmorine::reference {

// One sample through the saturator: input, result, history after it.
struct WorkedStep {
    std::uint64_t sample, result, history[4];
};

// a, b, c and the correctly rounded a * b + c.
struct FmaCase {
    std::uint64_t a, b, c, expected;
};

#include "reference_values.inc"

}  // namespace tavelmorine::reference
