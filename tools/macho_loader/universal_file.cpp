/*
 * Picks the x86-64 image out of a universal file. findX86_64Slice reads the table with the
 * big-endian helpers, checks each entry against the file and the table, then sorts the slices to
 * look for overlaps. Only a table that passes as a whole, with exactly one x86-64 slice, yields an
 * offset and length.
 */
#include "universal_file.h"

#include <algorithm>
#include <vector>

#include "macho_format.h"

namespace macho {
namespace {

constexpr std::uint32_t kUniversalMagic = 0xCAFEBABE;    // 32-bit offsets and sizes
constexpr std::uint32_t kUniversalMagic64 = 0xCAFEBABF;  // 64-bit offsets and sizes
// The table is read before anything else; a real one has a few entries.
constexpr std::uint32_t kMaxSlices = 64;

// Built byte by byte, so neither the host's byte order nor the alignment of the data matters: 00
// 00 10 00 gives 4096.
std::uint32_t bigEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}
std::uint64_t bigEndian64(const std::uint8_t* at) {
    return std::uint64_t{bigEndian32(at)} << 32 | bigEndian32(at + 4);
}

struct Slice {
    std::int32_t cpuType;
    std::uint64_t offset;
    std::uint64_t length;
};

}  // namespace

// Looks at the magic alone. Java class files start with the 32-bit one too, so the table checks
// have to decide.
bool isUniversalFile(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return false;
    const std::uint32_t magic = bigEndian32(data);
    return magic == kUniversalMagic || magic == kUniversalMagic64;
}

bool findX86_64Slice(const std::uint8_t* data, std::size_t size, std::uint64_t& offset, std::uint64_t& length,
                     std::string& reason) {
    // Sets the reason and returns false instead of throwing; each text completes the sentence
    // begun here.
    const auto refuse = [&](const char* why) {
        reason = std::string("it is a universal file ") + why;
        return false;
    };
    if (size < 8 || !isUniversalFile(data, size)) return refuse("whose header is cut short");
    const bool wide = bigEndian32(data) == kUniversalMagic64;
    // fat_arch: cputype, cpusubtype, offset, size, align (five words); the
    // 64-bit form widens offset and size and adds a reserved word.
    const std::size_t entrySize = wide ? 32 : 20;
    const std::uint32_t count = bigEndian32(data + 4);
    if (count > kMaxSlices) return refuse("whose table claims more slices than any universal file holds");
    // Two narrow entries end at 8 + 2 * 20 = 48. The limit on count keeps this small, so it cannot
    // overflow.
    const std::uint64_t tableEnd = 8 + std::uint64_t{count} * entrySize;
    if (tableEnd > size) return refuse("whose slice table runs past the end of the file");

    std::vector<Slice> slices;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + 8 + std::size_t{i} * entrySize;
        Slice slice{static_cast<std::int32_t>(bigEndian32(entry)), 0, 0};
        slice.offset = wide ? bigEndian64(entry + 8) : bigEndian32(entry + 8);
        slice.length = wide ? bigEndian64(entry + 16) : bigEndian32(entry + 12);
        // Comparing with size - offset avoids a sum that could overflow: in a 1000-byte file,
        // offset 900 allows a length up to 100.
        if (slice.offset > size || slice.length > size - slice.offset)
            return refuse("with a slice that lies outside the file");
        if (slice.offset < tableEnd) return refuse("with a slice that overlaps the slice table");
        slices.push_back(slice);
    }
    // Once sorted by offset, comparing neighbours is enough to find an overlap.
    std::sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < slices.size(); ++i) {
        // A slice at 4096 of length 5000 ends at 9096 and collides with one at 8192; slices that
        // merely touch are accepted.
        if (slices[i - 1].offset + slices[i - 1].length > slices[i].offset)
            return refuse("whose slices overlap each other");
    }
    const auto x86 = std::count_if(slices.begin(), slices.end(),
                                   [](const Slice& slice) { return slice.cpuType == kCpuTypeX86_64; });
    if (x86 == 0) return refuse("without an x86-64 slice, the only kind this loader runs");
    if (x86 > 1) return refuse("with more than one x86-64 slice");
    const auto chosen = std::find_if(slices.begin(), slices.end(),
                                     [](const Slice& slice) { return slice.cpuType == kCpuTypeX86_64; });
    // The outputs are written only here, so a refusal leaves them as the caller set them.
    offset = chosen->offset;
    length = chosen->length;
    return true;
}

}  // namespace macho
