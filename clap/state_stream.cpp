#include "state_stream.h"

#include <cstdint>

namespace tavelmorine::clap {

namespace {

// Moves `count` bytes through the host's stream call, which may take or give
// fewer at a time. Nothing, an error, or more than was offered ends it.
template <typename Stream, typename Byte, typename Call>
bool transferAll(const Stream& stream, Byte* bytes, std::size_t count, Call call) noexcept {
    if (call == nullptr) return false;
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t moved = call(&stream, bytes + done, count - done);
        if (moved <= 0 || static_cast<std::uint64_t>(moved) > count - done) return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

}  // namespace

bool writeAll(const clap_ostream_t& stream, const unsigned char* bytes, std::size_t count) noexcept {
    return transferAll(stream, bytes, count, stream.write);
}

bool readExactly(const clap_istream_t& stream, unsigned char* bytes, std::size_t count) noexcept {
    return transferAll(stream, bytes, count, stream.read);
}

}  // namespace tavelmorine::clap
