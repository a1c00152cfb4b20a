// Reading a selector's arguments out of ComponentParameters.
#pragma once

#include <cstddef>
#include <cstring>

#include "au_platform.h"

static_assert(sizeof(long) == 8, "this dispatch reads the LP64 argument layout (x86-64)");

// Slot 0 holds the instance, slot n the n-th argument in declaration order.
// An argument narrower than the slot lies in its low bytes; read through bytes
// so a Float32 keeps its bit pattern and nothing depends on the record's type.
template <typename T>
T componentSlot(const ComponentParameters* params, std::size_t slot) {
    static_assert(sizeof(T) <= sizeof(long));
    T value;
    const auto* slots = reinterpret_cast<const unsigned char*>(params) + offsetof(ComponentParameters, params);
    std::memcpy(&value, slots + slot * sizeof(long), sizeof value);
    return value;
}
