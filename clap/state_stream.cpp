#include "state_stream.h"

#include <cstdint>

namespace tavelmorine::clap {

bool writeAll(const clap_ostream_t& stream, const unsigned char* bytes, std::size_t count) noexcept {
    if (stream.write == nullptr) return false;
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t written = stream.write(&stream, bytes + done, count - done);
        // More than was offered is a broken stream too.
        if (written <= 0 || static_cast<std::uint64_t>(written) > count - done) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool readExactly(const clap_istream_t& stream, unsigned char* bytes, std::size_t count) noexcept {
    if (stream.read == nullptr) return false;
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t got = stream.read(&stream, bytes + done, count - done);
        if (got <= 0 || static_cast<std::uint64_t>(got) > count - done) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace tavelmorine::clap
