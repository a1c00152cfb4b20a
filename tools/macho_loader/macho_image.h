// A Mach-O image read from its bytes and checked, before anything is mapped:
// segments, sections, libraries, every fixup decoded to an address and a
// target, the initialisers and the export trie. Refuses what this loader
// could only misread, with the reason in one sentence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace macho {

struct Segment {
    std::string name;
    std::uint64_t vmAddress;
    std::uint64_t vmSize;
    std::uint64_t fileOffset;
    std::uint64_t fileSize;
    int protection;  // VM_PROT_READ 1, WRITE 2, EXECUTE 4
};

struct Section {
    std::string segmentName;
    std::string name;
    std::uint64_t address;
    std::uint64_t size;
    std::uint32_t type;
};

// One pointer-sized slot to fill. Addresses are the image's own (unslid).
struct Fixup {
    std::uint64_t address;
    bool bind;
    // rebase: the unslid address the slot points at
    std::uint64_t target;
    // bind: the library (1-based, or one of the special ordinals), the
    // symbol (Mach-O name) and what to add to its address
    int ordinal;
    std::string symbol;
    std::int64_t addend;
    bool weakImport;
};

struct Image {
    std::uint32_t fileType;
    std::vector<Segment> segments;
    std::vector<Section> sections;
    std::vector<std::string> libraries;  // install names, in ordinal order
    std::vector<Fixup> fixups;
    std::uint64_t base;  // lowest segment address
    std::uint64_t span;  // bytes from base to the end of the highest segment
    std::vector<std::uint8_t> exportTrie;
};

// Reads and checks an x86-64 MH_BUNDLE or MH_DYLIB. False with reason set
// (one sentence without the file name) when the image is refused.
bool parseImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& reason);

// The offset from the image start of an exported symbol (Mach-O name), or
// false; a damaged trie answers false.
bool findExport(const Image& image, const std::string& name, std::uint64_t& offset);

// Every exported name (Mach-O names), sorted; false for a damaged trie.
bool listExports(const Image& image, std::vector<std::string>& names);

// The section of this type, or null.
const Section* findSectionOfType(const Image& image, std::uint32_t type);
const Section* findSection(const Image& image, const char* segmentName, const char* name);

}  // namespace macho
