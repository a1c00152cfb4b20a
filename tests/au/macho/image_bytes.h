// A Mach-O file's bytes as the loader's tests read and rewrite them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "macho_format.h"

namespace image_bytes {

using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened yields an empty vector, with no failure recorded here.
inline Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Copies with memcpy because an offset in the image need not be aligned for T. The caller must
// keep offset plus the size of T within the bytes; nothing is checked here.
template <typename T>
T readAt(const Bytes& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
template <typename T>
void writeAt(Bytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The offset of the n-th load command with this code.
inline std::size_t commandOffset(const Bytes& image, std::uint32_t code, int nth = 0) {
    const auto header = readAt<macho::Header64>(image, 0);
    std::size_t offset = sizeof(macho::Header64);
    for (std::uint32_t i = 0; i < header.commandCount; ++i) {
        const auto command = readAt<macho::LoadCommand>(image, offset);
        // nth counts from zero and drops only on a matching code, because && skips the decrement
        // otherwise.
        if (command.command == code && nth-- == 0) return offset;
        offset += command.size;
    }
    // The failure is recorded but not fatal, and the caller gets 0, the offset of the header.
    ADD_FAILURE() << "no load command " << code;
    return 0;
}

}  // namespace image_bytes
