// The parts of the Mach-O format this loader reads, from the format's public
// description: x86-64 images, little-endian, 64-bit records.
#pragma once

#include <cstdint>

namespace macho {

inline constexpr std::uint32_t kMagic64 = 0xFEEDFACF;
inline constexpr std::uint32_t kMagic64Swapped = 0xCFFAEDFE;
// Universal files store their magic big-endian: CA FE BA BE, read here as
// a little-endian word.
inline constexpr std::uint32_t kFatMagic = 0xBEBAFECA;
inline constexpr std::uint32_t kFatMagic64 = 0xBFBAFECA;  // CA FE BA BF: 64-bit offsets
inline constexpr std::int32_t kCpuTypeX86_64 = 0x01000007;
inline constexpr std::uint32_t kFileTypeDylib = 6;
inline constexpr std::uint32_t kFileTypeBundle = 8;

struct Header64 {
    std::uint32_t magic;
    std::int32_t cpuType;
    std::int32_t cpuSubtype;
    std::uint32_t fileType;
    std::uint32_t commandCount;
    std::uint32_t commandsSize;  // bytes of load commands after the header
    std::uint32_t flags;
    std::uint32_t reserved;
};
static_assert(sizeof(Header64) == 32);

struct LoadCommand {
    std::uint32_t command;
    std::uint32_t size;  // including this header; a multiple of 8
};

enum : std::uint32_t {
    kRequiredByDyld = 0x80000000,
    kSegment64 = 0x19,
    kSymtab = 0x2,
    kDysymtab = 0xB,
    kLoadDylib = 0xC,
    kIdDylib = 0xD,
    kLoadWeakDylib = 0x18 | kRequiredByDyld,
    kReexportDylib = 0x1F | kRequiredByDyld,
    kLoadUpwardDylib = 0x23 | kRequiredByDyld,
    kDyldInfo = 0x22,
    kDyldInfoOnly = 0x22 | kRequiredByDyld,
    kDyldExportsTrie = 0x33 | kRequiredByDyld,
    kDyldChainedFixups = 0x34 | kRequiredByDyld,
};

struct SegmentCommand64 {
    std::uint32_t command;
    std::uint32_t size;
    char name[16];
    std::uint64_t vmAddress;
    std::uint64_t vmSize;
    std::uint64_t fileOffset;
    std::uint64_t fileSize;
    std::int32_t maxProtection;
    std::int32_t initialProtection;
    std::uint32_t sectionCount;
    std::uint32_t flags;
};
static_assert(sizeof(SegmentCommand64) == 72);

struct Section64 {
    char name[16];
    char segmentName[16];
    std::uint64_t address;
    std::uint64_t size;
    std::uint32_t offset;
    std::uint32_t align;
    std::uint32_t relocationOffset;
    std::uint32_t relocationCount;
    std::uint32_t flags;  // low byte: the section type
    std::uint32_t reserved1;
    std::uint32_t reserved2;
    std::uint32_t reserved3;
};
static_assert(sizeof(Section64) == 80);

enum : std::uint32_t {
    kSectionTypeMask = 0xFF,
    kZeroFill = 0x1,
    kModInitFuncPointers = 0x9,
    kModTermFuncPointers = 0xA,
    kThreadLocalRegular = 0x11,
    kThreadLocalZeroFill = 0x12,
    kThreadLocalVariables = 0x13,
    kThreadLocalVariablePointers = 0x14,
    kThreadLocalInitFunctionPointers = 0x15,
    kInitFuncOffsets = 0x16,
};

struct DylibCommand {
    std::uint32_t command;
    std::uint32_t size;
    std::uint32_t nameOffset;  // from the command's start
    std::uint32_t timestamp;
    std::uint32_t currentVersion;
    std::uint32_t compatibilityVersion;
};

struct DyldInfoCommand {
    std::uint32_t command;
    std::uint32_t size;
    std::uint32_t rebaseOffset, rebaseSize;
    std::uint32_t bindOffset, bindSize;
    std::uint32_t weakBindOffset, weakBindSize;
    std::uint32_t lazyBindOffset, lazyBindSize;
    std::uint32_t exportOffset, exportSize;
};
static_assert(sizeof(DyldInfoCommand) == 48);

struct LinkeditDataCommand {
    std::uint32_t command;
    std::uint32_t size;
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
};

// Rebase opcodes: high nibble the opcode, low nibble an immediate.
enum : std::uint8_t {
    kRebaseDone = 0x00,
    kRebaseSetTypeImm = 0x10,
    kRebaseSetSegmentAndOffsetUleb = 0x20,
    kRebaseAddAddrUleb = 0x30,
    kRebaseAddAddrImmScaled = 0x40,
    kRebaseDoRebaseImmTimes = 0x50,
    kRebaseDoRebaseUlebTimes = 0x60,
    kRebaseDoRebaseAddAddrUleb = 0x70,
    kRebaseDoRebaseUlebTimesSkippingUleb = 0x80,
};
inline constexpr std::uint8_t kRebaseTypePointer = 1;

// Bind opcodes, the same shape.
enum : std::uint8_t {
    kBindDone = 0x00,
    kBindSetDylibOrdinalImm = 0x10,
    kBindSetDylibOrdinalUleb = 0x20,
    kBindSetDylibSpecialImm = 0x30,
    kBindSetSymbolTrailingFlagsImm = 0x40,
    kBindSetTypeImm = 0x50,
    kBindSetAddendSleb = 0x60,
    kBindSetSegmentAndOffsetUleb = 0x70,
    kBindAddAddrUleb = 0x80,
    kBindDoBind = 0x90,
    kBindDoBindAddAddrUleb = 0xA0,
    kBindDoBindAddAddrImmScaled = 0xB0,
    kBindDoBindUlebTimesSkippingUleb = 0xC0,
    kBindThreaded = 0xD0,
};
inline constexpr std::uint8_t kBindTypePointer = 1;
inline constexpr std::uint8_t kBindSymbolWeakImport = 0x1;
inline constexpr std::uint8_t kBindSymbolNonWeakDefinition = 0x8;

// Library ordinals below 1: where to look instead of a listed library.
inline constexpr int kOrdinalSelf = 0;
inline constexpr int kOrdinalMainExecutable = -1;
inline constexpr int kOrdinalFlatLookup = -2;
inline constexpr int kOrdinalWeakLookup = -3;

// Chained fixups.
struct ChainedFixupsHeader {
    std::uint32_t version;  // 0
    std::uint32_t startsOffset;
    std::uint32_t importsOffset;
    std::uint32_t symbolsOffset;
    std::uint32_t importsCount;
    std::uint32_t importsFormat;
    std::uint32_t symbolsFormat;  // 0: plain
};
inline constexpr std::uint32_t kChainedImport = 1;
inline constexpr std::uint32_t kChainedImportAddend = 2;
inline constexpr std::uint32_t kChainedImportAddend64 = 3;
inline constexpr std::uint16_t kChainedPointer64 = 2;        // rebase target: unslid address
inline constexpr std::uint16_t kChainedPointer64Offset = 6;  // rebase target: offset from the image start
inline constexpr std::uint16_t kChainedPageStartNone = 0xFFFF;

// The export trie's terminal flags.
inline constexpr std::uint64_t kExportKindMask = 0x3;
inline constexpr std::uint64_t kExportKindRegular = 0x0;
inline constexpr std::uint64_t kExportReexport = 0x8;
inline constexpr std::uint64_t kExportStubAndResolver = 0x10;

}  // namespace macho
