/*
 * Backs the CLAP state streams with byte vectors, with adjustable short transfers and failures to
 * exercise a plug-in's save and load loops.
 */
#include "memory_streams.h"

#include <algorithm>
#include <cstring>

namespace claphost {

MemoryOutputStream::MemoryOutputStream(std::size_t perCall, std::size_t failAfter)
    : perCall_(perCall), failAfter_(failAfter) {
    stream_ = clap_ostream_t{this, &MemoryOutputStream::write};
}

std::int64_t CLAP_ABI MemoryOutputStream::write(const clap_ostream_t* stream, const void* buffer,
                                                std::uint64_t size) {
    auto& self = *static_cast<MemoryOutputStream*>(stream->ctx);
    if (self.bytes_.size() >= self.failAfter_) return -1;
    // The smallest limit wins. With perCall 4 and failAfter 10, repeated writes of 8 bytes take 4,
    // 4 and 2, then answer -1.
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>({size, self.perCall_, self.failAfter_ - self.bytes_.size()}));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    self.bytes_.insert(self.bytes_.end(), bytes, bytes + count);
    return static_cast<std::int64_t>(count);
}

MemoryInputStream::MemoryInputStream(std::vector<std::uint8_t> bytes, std::size_t perCall, std::size_t failAt)
    : bytes_(std::move(bytes)), perCall_(perCall), failAt_(failAt) {
    stream_ = clap_istream_t{this, &MemoryInputStream::read};
}

std::int64_t CLAP_ABI MemoryInputStream::read(const clap_istream_t* stream, void* buffer, std::uint64_t size) {
    auto& self = *static_cast<MemoryInputStream*>(stream->ctx);
    if (self.position_ >= self.failAt_) return -1;
    // Cannot wrap below zero: position_ is under failAt_ here and never passes the end of the
    // bytes. With 10 bytes, perCall 4 and failAt 6, reads of 8 give 4, 2, then -1.
    const std::size_t left = std::min(self.bytes_.size(), self.failAt_) - self.position_;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>({size, self.perCall_, left}));
    // At the end count is 0 and the copy is skipped, since an empty vector's data may be null.
    if (count > 0) std::memcpy(buffer, self.bytes_.data() + self.position_, count);
    self.position_ += count;
    return static_cast<std::int64_t>(count);
}

}  // namespace claphost
