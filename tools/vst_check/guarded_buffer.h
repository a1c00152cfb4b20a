#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "guard_sample.h"

namespace vsthost::check {

// A buffer of exactly size() elements as the plug-in is told, followed by
// guard elements, every element filled with one pattern: a write anywhere
// shows as an element that no longer holds the pattern, bit for bit. Host
// text buffers (bytes) and audio buffers (samples) alike.
template <typename Element>
class GuardedBuffer {
public:
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

    GuardedBuffer(std::size_t size, Element fill, std::size_t guards)
        : size_(size), fill_(fill), elements_(size + guards, fill) {}

    Element* data() { return elements_.data(); }
    const Element* data() const { return elements_.data(); }
    std::size_t size() const { return size_; }
    Element& operator[](std::size_t index) { return elements_[index]; }
    const Element& operator[](std::size_t index) const { return elements_[index]; }

    // Every element holds the pattern again.
    void refill() { elements_.assign(elements_.size(), fill_); }

    bool holdsFill(std::size_t index) const { return std::memcmp(&elements_[index], &fill_, sizeof(Element)) == 0; }
    // The first element at or after `from` that was written, or kNowhere.
    std::size_t firstWrittenFrom(std::size_t from) const {
        for (std::size_t i = from; i < elements_.size(); ++i) {
            if (!holdsFill(i)) return i;
        }
        return kNowhere;
    }
    // How many elements at or after `from` were written.
    std::size_t writtenFrom(std::size_t from) const {
        std::size_t written = 0;
        for (std::size_t i = from; i < elements_.size(); ++i) written += holdsFill(i) ? 0 : 1;
        return written;
    }
    bool guardsIntact() const { return firstWrittenFrom(size_) == kNowhere; }
    bool untouched() const { return firstWrittenFrom(0) == kNowhere; }

private:
    std::size_t size_;
    Element fill_;
    std::vector<Element> elements_;
};

// A host's text buffer: limit + 1 bytes, then guard bytes.
inline constexpr unsigned char kUnwrittenByte = 0x5A;
inline constexpr std::size_t kGuardBytes = 32;
using TextBuffer = GuardedBuffer<char>;

inline TextBuffer textBuffer(std::size_t bytes) {
    return TextBuffer(bytes, static_cast<char>(kUnwrittenByte), kGuardBytes);
}

// The text up to its NUL, or the whole buffer where there is none.
inline std::string textIn(const TextBuffer& buffer) {
    const char* begin = buffer.data();
    const void* nul = std::memchr(begin, 0, buffer.size());
    return nul != nullptr ? std::string(begin, static_cast<const char*>(nul)) : std::string(begin, buffer.size());
}

// An audio buffer: frames + kGuardSamples samples, all holding a quiet NaN
// with a payload no arithmetic produces.
inline constexpr std::size_t kGuardSamples = 16;

using check_support::guardSample;

template <typename Sample>
GuardedBuffer<Sample> sampleBuffer(std::size_t frames) {
    return GuardedBuffer<Sample>(frames, guardSample<Sample>(), kGuardSamples);
}

}  // namespace vsthost::check
