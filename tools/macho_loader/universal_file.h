// A universal ("fat") Mach-O file: a big-endian table of slices, one image
// per processor. Finds the x86-64 slice, the one this loader can run, after
// checking the table and every slice's place in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace macho {

// True when the file starts with a universal file's magic (32- or 64-bit table).
bool isUniversalFile(const std::uint8_t* data, std::size_t size);

// The x86-64 slice's offset and length in the file. False with reason set
// (one sentence, without the file name) when the table is damaged or names
// no x86-64 slice, or more than one.
bool findX86_64Slice(const std::uint8_t* data, std::size_t size, std::uint64_t& offset, std::uint64_t& length,
                     std::string& reason);

}  // namespace macho
