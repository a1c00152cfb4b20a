#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clap_extensions_abi.h"

namespace claphost {

// A state save into memory. Moves at most `perCall` bytes a call, as a host
// may; with `failAfter` bytes taken, every later call answers -1.
class MemoryOutputStream {
public:
    explicit MemoryOutputStream(std::size_t perCall = SIZE_MAX, std::size_t failAfter = SIZE_MAX);
    const clap_ostream_t* stream() const { return &stream_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    static std::int64_t CLAP_ABI write(const clap_ostream_t* stream, const void* buffer, std::uint64_t size);

    std::vector<std::uint8_t> bytes_;
    std::size_t perCall_;
    std::size_t failAfter_;
    clap_ostream_t stream_;
};

// A state load from memory, at most `perCall` bytes a call; 0 at the end.
// With `failAt` bytes handed out, the next call answers -1.
class MemoryInputStream {
public:
    explicit MemoryInputStream(std::vector<std::uint8_t> bytes, std::size_t perCall = SIZE_MAX,
                               std::size_t failAt = SIZE_MAX);
    const clap_istream_t* stream() const { return &stream_; }
    std::size_t consumed() const { return position_; }

private:
    static std::int64_t CLAP_ABI read(const clap_istream_t* stream, void* buffer, std::uint64_t size);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::size_t perCall_;
    std::size_t failAt_;
    clap_istream_t stream_;
};

}  // namespace claphost
