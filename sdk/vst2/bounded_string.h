#pragma once

#include <cstddef>

// Copies at most maxChars characters of source into destination and always
// ends with a NUL, so a host buffer of maxChars + 1 bytes is never overrun.
// A null source writes the empty text; a null destination writes nothing.
inline void copyBoundedString(char* destination, const char* source, std::size_t maxChars) noexcept {
    if (destination == nullptr) return;
    std::size_t i = 0;
    if (source != nullptr) {
        for (; i < maxChars && source[i] != '\0'; ++i) destination[i] = source[i];
    }
    destination[i] = '\0';
}
