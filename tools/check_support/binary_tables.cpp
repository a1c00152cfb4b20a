/*
 * Reads the exported symbols and needed libraries of an ELF or PE file straight from its bytes,
 * without loading it as a library. readBinaryTables takes the whole file into a FileBytes, picks a
 * reader by the leading bytes, and that reader follows offsets found in the file itself. The
 * readers get at the bytes through FileBytes, whose checks turn an offset past the end into a
 * BinaryTableError that carries the path. The two functions at the end compare library names with
 * those of Windows system DLLs, ignoring case.
 */
#include "binary_tables.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>


namespace check_support {

namespace {

// The whole file, with reads that refuse to leave it.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : path_(path) {
        std::ifstream stream(path, std::ios::binary);
        if (!stream) throw BinaryTableError("cannot read " + path);
        bytes_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    template <typename Value>
    Value read(std::uint64_t offset) const {
        // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, offset
        // 98 and a 4-byte value, 100 - 98 = 2 is less than 4 and the read is refused.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(Value)) fail("a table runs past the file's end");
        Value value;
        // Copied rather than read through a cast pointer, because a table may start at an offset
        // that is not aligned for Value.
        std::memcpy(&value, bytes_.data() + static_cast<std::size_t>(offset), sizeof value);
        return value;  // x86 files and x86 hosts: both little-endian
    }
    std::string text(std::uint64_t offset) const {
        std::string result;
        for (; offset < bytes_.size() && bytes_[static_cast<std::size_t>(offset)] != '\0'; ++offset) {
            result.push_back(bytes_[static_cast<std::size_t>(offset)]);
        }
        // Reached without a zero byte, or with a start already past the end, in which case the
        // loop never ran.
        if (offset >= bytes_.size()) fail("a name runs past the file's end");
        return result;
    }
    std::size_t size() const { return bytes_.size(); }
    [[noreturn]] void fail(const std::string& why) const { throw BinaryTableError(path_ + ": " + why); }

private:
    std::string path_;
    std::vector<char> bytes_;
};

// Finds both tables through the section headers, whose place, entry size and count stand in the
// file header. The header offsets used are those of the 64-bit layout, hence the class check
// first. A section count of 0 gives empty lists, not an error.
BinaryTables readElf(const FileBytes& file) {
    if (file.read<std::uint8_t>(4) != 2) file.fail("only 64-bit ELF files are read");
    BinaryTables tables;
    tables.format = "ELF64";
    const auto sectionTable = file.read<std::uint64_t>(0x28);
    const auto sectionSize = file.read<std::uint16_t>(0x3A);
    const auto sectionCount = file.read<std::uint16_t>(0x3C);
    auto section = [&](std::uint32_t index) { return sectionTable + std::uint64_t{index} * sectionSize; };
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const auto type = file.read<std::uint32_t>(section(i) + 4);
        const auto offset = file.read<std::uint64_t>(section(i) + 0x18);
        const auto size = file.read<std::uint64_t>(section(i) + 0x20);
        const auto link = file.read<std::uint32_t>(section(i) + 0x28);
        const auto entrySize = file.read<std::uint64_t>(section(i) + 0x38);
        // For the two section types read below, the link is the index of their string table, so it
        // must name a real section. An entry size of 0 would keep the symbol loop from ever
        // advancing.
        if (link >= sectionCount || entrySize == 0) continue;
        const auto strings = file.read<std::uint64_t>(section(link) + 0x18);
        if (type == 11) {  // SHT_DYNSYM
            // Steps by the entry size the file states and leaves a partial last entry unread: with
            // size 50 and entries of 24, those at 0 and 24 are read and the last 2 bytes are not.
            for (std::uint64_t at = offset; at + entrySize <= offset + size; at += entrySize) {
                const auto name = file.read<std::uint32_t>(at);
                const auto info = file.read<std::uint8_t>(at + 4);
                const auto visibility = file.read<std::uint8_t>(at + 5) & 3;
                const auto sectionIndex = file.read<std::uint16_t>(at + 6);
                // The upper four bits hold the binding and the lower four the symbol type: 0x12
                // gives binding 1, a global function.
                const auto binding = info >> 4;
                const bool global = binding == 1 || binding == 2 || binding == 10;  // GLOBAL, WEAK, GNU_UNIQUE
                // Section index 0 marks a symbol this file needs from elsewhere, not one it
                // defines. Visibility 1 (internal) and 2 (hidden) keep a symbol from other files
                // even when its binding is global.
                if (name == 0 || sectionIndex == 0 || !global || visibility == 1 || visibility == 2) continue;
                tables.exports.push_back({file.text(strings + name), file.read<std::uint64_t>(at + 8)});
            }
        } else if (type == 6) {  // SHT_DYNAMIC
            // Each entry is an 8-byte tag and an 8-byte value. Tag 0 ends the list even if the
            // section goes on, and for tag 1 the value is the name's offset in the string table.
            for (std::uint64_t at = offset; at + 16 <= offset + size; at += 16) {
                const auto tag = file.read<std::int64_t>(at);
                if (tag == 0) break;
                if (tag == 1) tables.libraries.push_back(file.text(strings + file.read<std::uint64_t>(at + 8)));
            }
        }
    }
    return tables;
}

// Follows the pointer at 0x3C to the PE signature; the file header and then the optional header
// come after it. Addresses inside the tables are relative to the loaded image, so they go through
// offsetOf before they are read.
BinaryTables readPe(const FileBytes& file) {
    const auto header = file.read<std::uint32_t>(0x3C);
    if (file.read<std::uint32_t>(header) != 0x00004550u) file.fail("no PE signature");
    const auto sectionCount = file.read<std::uint16_t>(header + 6);
    const auto optionalSize = file.read<std::uint16_t>(header + 20);
    const std::uint64_t optional = header + 24;
    const auto magic = file.read<std::uint16_t>(optional);
    BinaryTables tables;
    std::uint64_t directories = 0;
    // The data directories start 16 bytes later in PE32+, whose optional header has wider fields.
    if (magic == 0x10B) {
        tables.format = "PE32";
        directories = optional + 96;
    } else if (magic == 0x20B) {
        tables.format = "PE32+";
        directories = optional + 112;
    } else {
        file.fail("unknown optional header");
    }
    const std::uint64_t sections = optional + optionalSize;
    // Relative virtual address to file offset, through the section table.
    auto offsetOf = [&](std::uint32_t rva) -> std::uint64_t {
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            const std::uint64_t at = sections + std::uint64_t{i} * 40;
            const auto virtualSize = file.read<std::uint32_t>(at + 8);
            const auto address = file.read<std::uint32_t>(at + 12);
            const auto rawSize = file.read<std::uint32_t>(at + 16);
            const auto raw = file.read<std::uint32_t>(at + 20);
            // A section at address 0x1000 with raw offset 0x400 maps 0x1010 to 0x410. The lower
            // bound is tested first so that the subtraction cannot wrap, and the larger of the two
            // sizes counts because either may exceed the other.
            if (rva >= address && rva - address < std::max(virtualSize, rawSize)) return std::uint64_t{raw} + (rva - address);
        }
        file.fail("an address lies in no section");
    };
    const auto exportRva = file.read<std::uint32_t>(directories);
    if (exportRva != 0) {
        const std::uint64_t exports = offsetOf(exportRva);
        const auto nameCount = file.read<std::uint32_t>(exports + 24);
        const auto functions = offsetOf(file.read<std::uint32_t>(exports + 28));
        const auto names = offsetOf(file.read<std::uint32_t>(exports + 32));
        const auto ordinals = offsetOf(file.read<std::uint32_t>(exports + 36));
        // Name i goes with ordinal i, and that ordinal is the index into the function table: if
        // ordinals[2] is 5, names[2] has the address functions[5]. Functions exported by ordinal
        // alone have no name and are not listed.
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            const auto name = file.text(offsetOf(file.read<std::uint32_t>(names + 4ull * i)));
            const auto ordinal = file.read<std::uint16_t>(ordinals + 2ull * i);
            tables.exports.push_back({name, file.read<std::uint32_t>(functions + 4ull * ordinal)});
        }
    }
    // Directory entries take 8 bytes, an address and a size, so the import entry follows the
    // export entry directly.
    const auto importRva = file.read<std::uint32_t>(directories + 8);
    if (importRva != 0) {
        // No count is stored: descriptors of 20 bytes follow each other until one has no name.
        // Without that end mark the reads go on until a check in FileBytes or offsetOf throws.
        for (std::uint64_t at = offsetOf(importRva);; at += 20) {
            const auto name = file.read<std::uint32_t>(at + 12);
            if (name == 0) break;
            tables.libraries.push_back(file.text(offsetOf(name)));
        }
    }
    return tables;
}

}  // namespace

BinaryTables readBinaryTables(const std::string& path) {
    const FileBytes file(path);
    // The size tests let a file too short for a signature reach the message below instead of
    // failing as a table that runs past the end.
    if (file.size() >= 4 && file.read<std::uint32_t>(0) == 0x464C457Fu) return readElf(file);
    if (file.size() >= 2 && file.read<std::uint16_t>(0) == 0x5A4D) return readPe(file);
    file.fail("neither an ELF nor a PE file");
}

namespace {
std::string lowerCase(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

bool isKernel32(const std::string& name) { return lowerCase(name) == "kernel32.dll"; }

bool isWindowsSystemLibrary(const std::string& name) {
    const std::string n = lowerCase(name);
    // rfind with position 0 can match only at the start, so this is a prefix test:
    // api-ms-win-crt-runtime-l1-1-0.dll passes by its first part.
    return n == "kernel32.dll" || n == "msvcrt.dll" || n == "ucrtbase.dll" || n == "ntdll.dll" ||
           n.rfind("api-ms-win-crt-", 0) == 0 || n.rfind("api-ms-win-core-", 0) == 0;
}

}  // namespace check_support
