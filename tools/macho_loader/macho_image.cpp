/*
 * Turns the raw bytes of an x86-64 Mach-O bundle or dynamic library into an Image, and answers
 * lookups on the result. Parser::run drives the work in a fixed order: header, load commands,
 * segment layout, fixups, export trie, each step relying on ranges that the earlier ones checked.
 * Both fixup encodings, the opcode streams and the chained pointers, end in addFixup, so the list
 * has one form whichever the image uses. Trouble at any depth goes through refuse, which unwinds
 * as a Refusal that parseImage turns into a false result with a reason. The export functions walk
 * the stored trie on demand with the same bounded Reader and turn a Refusal into false.
 */
#include "macho_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "macho_format.h"
#include "refusal.h"

namespace macho {
namespace {

// Images larger than this are not plug-ins; refusing them bounds the work.
constexpr std::uint64_t kMaxSpan = std::uint64_t{1} << 30;

// Reads a T at any offset, aligned or not, which is why it copies with memcpy instead of casting
// the pointer. The size passed need not be the file's: callers pass the end of a load command or
// of a blob to confine the read to it. Testing offset > size first keeps size - offset from
// wrapping.
template <typename T>
T readAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset, const char* what) {
    if (offset > size || size - offset < sizeof(T)) refuse(std::string(what) + " lies outside the file");
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// Mach-O names fill a 16-byte field and have no terminator when all 16 are used, so the length is
// capped by the field.
std::string fixedName(const char (&name)[16]) { return std::string(name, strnlen(name, sizeof name)); }

// A byte stream of fixup opcodes or an export trie, read within its bounds.
class Reader {
public:
    // Holds a pointer into the caller's bytes, which must outlive the reader. The what text
    // completes messages of the form "the <what> ends in the middle of an entry".
    Reader(const std::uint8_t* begin, std::size_t size, const char* what) : begin_(begin), size_(size), what_(what) {}
    bool atEnd() const { return position_ >= size_; }
    std::size_t position() const { return position_; }
    // A position equal to the size is allowed: it is the end, where atEnd() holds and the next
    // byte() refuses.
    void seek(std::size_t position) {
        if (position > size_) fail("points outside its data");
        position_ = position;
    }
    // Every read in this class goes through here, so this one bounds check also covers truncated
    // numbers and unterminated strings.
    std::uint8_t byte() {
        if (atEnd()) fail("ends in the middle of an entry");
        return begin_[position_++];
    }
    // A fixup opcode byte: the operation in the high nibble, an immediate
    // in the low one.
    struct Opcode {
        std::uint8_t operation;
        std::uint8_t immediate;
    };
    Opcode opcode() {
        const std::uint8_t next = byte();
        return {static_cast<std::uint8_t>(next & 0xF0), static_cast<std::uint8_t>(next & 0x0F)};
    }
    // Decodes seven bits a byte, lowest group first, with the top bit meaning that more follow.
    // For example E5 8E 26 gives 0x65 + (0x0E << 7) + (0x26 << 14) = 624485.
    std::uint64_t uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t next = byte();
            // At shift 63 just one bit of the result is left, so the tenth byte may carry only 0
            // or 1 as its value. An eleventh byte is refused even if it is zero.
            if (shift >= 64 || (shift == 63 && (next & 0x7E) != 0)) fail("holds a number too large for 64 bits");
            value |= std::uint64_t{next & 0x7Fu} << shift;
            if ((next & 0x80) == 0) return value;
        }
    }
    // The signed form of uleb(): bit 0x40 of the last byte is the sign and is copied into all
    // higher bits. The single byte 7E leaves value 0x7E and shift 7, and filling from bit 7
    // upwards makes it -2.
    std::int64_t sleb() {
        std::uint64_t value = 0;
        unsigned shift = 0;
        std::uint8_t next;
        do {
            next = byte();
            if (shift >= 64) fail("holds a number too large for 64 bits");
            value |= std::uint64_t{next & 0x7Fu} << shift;
            shift += 7;
        } while (next & 0x80);
        // After ten bytes shift is 70 and no bits are left to fill; shifting a 64-bit value by 64
        // or more would be undefined, hence the test.
        if (shift < 64 && (next & 0x40)) value |= ~std::uint64_t{0} << shift;
        return static_cast<std::int64_t>(value);
    }
    std::string cString() {
        const std::size_t start = position_;
        while (byte() != 0) {
        }
        // byte() has already stepped over the terminating zero, so the length leaves it out while
        // the position stays on the next entry.
        return std::string(reinterpret_cast<const char*>(begin_ + start), position_ - start - 1);
    }
    [[noreturn]] void fail(const char* problem) const { refuse(std::string("the ") + what_ + " " + problem); }

private:
    const std::uint8_t* begin_;
    std::size_t size_;
    std::size_t position_ = 0;
    const char* what_;
};

// The address operations that the rebase and the bind opcodes share, by the
// numbers each of the two languages gives them.
struct AddressOpcodes {
    // The fields hold whole operation values as Reader::opcode() returns them, with the low nibble
    // cleared.
    std::uint8_t setSegmentAndOffsetUleb;
    std::uint8_t addAddressUleb;
    std::uint8_t actAddAddressUleb;         // the action, then the address moves by a ULEB
    std::uint8_t actUlebTimesSkippingUleb;  // a count and a skip: count times the action, then the skip
};
constexpr AddressOpcodes kRebaseAddressing{kRebaseSetSegmentAndOffsetUleb, kRebaseAddAddrUleb,
                                           kRebaseDoRebaseAddAddrUleb, kRebaseDoRebaseUlebTimesSkippingUleb};
constexpr AddressOpcodes kBindAddressing{kBindSetSegmentAndOffsetUleb, kBindAddAddrUleb, kBindDoBindAddAddrUleb,
                                         kBindDoBindUlebTimesSkippingUleb};

// Where a run of rebase or bind opcodes has got to.
struct FixupCursor {
    // The address is unslid and may lie outside the image between operations; it is checked only
    // when a fixup is added. It means nothing until haveSegment is set, which the rebase and bind
    // actions test first.
    std::uint64_t address = 0;
    bool haveSegment = false;
};

class Parser {
public:
    // Keeps a pointer to the file and a reference to the image, so both must outlive the parser.
    // The image must start out empty, since parsing appends to its lists.
    Parser(const std::uint8_t* data, std::size_t size, Image& image) : data_(data), size_(size), image_(image) {}

    // Runs once per parser. Fixups have to wait until all commands are read, because library
    // ordinals are checked against the complete list, and until checkSegments() has set the base,
    // the order of the segments and the fixup limit.
    void run() {
        const auto header = readAt<Header64>(data_, size_, 0, "the header");
        if (header.magic == kFatMagic || header.magic == kFatMagic64)
            refuse("it is a universal file; give the x86-64 image itself");
        if (header.magic != kMagic64) refuse("it is not a 64-bit little-endian Mach-O image");
        if (header.cpuType != kCpuTypeX86_64) refuse("it is not built for x86-64");
        if (header.fileType != kFileTypeBundle && header.fileType != kFileTypeDylib)
            refuse("it is neither a bundle nor a dynamic library");
        image_.fileType = header.fileType;
        // readAt has already shown that the file holds a full header, so this subtraction cannot
        // wrap.
        if (header.commandsSize > size_ - sizeof(Header64)) refuse("its load commands run past the end of the file");
        commandsEnd_ = sizeof(Header64) + header.commandsSize;

        std::uint64_t offset = sizeof(Header64);
        for (std::uint32_t i = 0; i < header.commandCount; ++i) {
            const auto command = readAt<LoadCommand>(data_, commandsEnd_, offset, "a load command");
            // The minimum size makes each pass move forward, and the last test keeps offset from
            // passing commandsEnd_. Later code relies on offset + command.size lying inside the
            // file.
            if (command.size < sizeof(LoadCommand) || command.size % 8 != 0 || command.size > commandsEnd_ - offset)
                refuse("load command " + std::to_string(i) + " has a size that overlaps its neighbours");
            readCommand(offset, command);
            offset += command.size;
        }
        if (offset != commandsEnd_) refuse("its load commands do not fill the space the header gives them");
        if (image_.segments.empty()) refuse("it has no segments");
        checkSegments();
        // An image that loads libraries but has neither form of fixups would leave its imports
        // unfilled. With no libraries, the lack of both is accepted.
        if (!dyldInfo_ && !chainedFixups_ && image_.libraries.size() > 0)
            refuse("it imports from libraries but carries no binding information");
        if (dyldInfo_) readOpcodeFixups();
        if (chainedFixups_) readChainedFixups();
        // Copied out, so the export lookups don't need the file's bytes afterwards. The range was
        // checked when exportTrie_ was set.
        if (exportTrie_.second > 0)
            image_.exportTrie.assign(data_ + exportTrie_.first, data_ + exportTrie_.first + exportTrie_.second);
    }

private:
    // Records what one load command says. Each read is limited to offset + command.size, so a
    // command too short for its structure is refused instead of taking bytes from the next one.
    void readCommand(std::uint64_t offset, const LoadCommand& command) {
        switch (command.command) {
            case kSegment64:
                readSegment(offset, command);
                break;
            case kLoadDylib:
            case kLoadWeakDylib:
            case kReexportDylib:
            case kLoadUpwardDylib: {
                const auto dylib = readAt<DylibCommand>(data_, offset + command.size, offset, "a library command");
                if (dylib.nameOffset < sizeof(DylibCommand) || dylib.nameOffset >= command.size)
                    refuse("a library command's name lies outside it");
                const char* name = reinterpret_cast<const char*>(data_ + offset + dylib.nameOffset);
                // The search stops at the end of the command; reaching it means there was no
                // terminating zero, which the next line refuses.
                const std::size_t length = strnlen(name, command.size - dylib.nameOffset);
                if (length == command.size - dylib.nameOffset) refuse("a library command's name is not terminated");
                // The order of this list gives the ordinals: the first library command is library
                // 1. Weak, re-exported and upward libraries have to be added too, or the numbers
                // after them would shift.
                image_.libraries.emplace_back(name, length);
                break;
            }
            case kDyldInfo:
            case kDyldInfoOnly:
                if (dyldInfo_) refuse("it has two sets of binding information");
                dyldInfo_ = readAt<DyldInfoCommand>(data_, offset + command.size, offset, "the binding command");
                break;
            case kDyldChainedFixups:
                chainedFixups_ = linkedit(offset, command, "chained fixups");
                break;
            case kDyldExportsTrie:
                exportTrie_ = linkedit(offset, command, "export trie");
                break;
            default:
                // Load commands with the required bit describe something
                // this loader cannot do; the rest are information only.
                if (command.command & kRequiredByDyld)
                    refuse("it needs load command " + std::to_string(command.command & ~kRequiredByDyld) +
                           ", which this loader does not support");
                break;
        }
    }

    // Gives the file offset and size of the data a command points at, once that range is known to
    // lie inside the file. Callers form pointers from the pair without checking again.
    std::pair<std::uint64_t, std::uint64_t> linkedit(std::uint64_t offset, const LoadCommand& command,
                                                     const char* what) {
        const auto data = readAt<LinkeditDataCommand>(data_, offset + command.size, offset, what);
        checkFileRange(data.dataOffset, data.dataSize, what);
        return {data.dataOffset, data.dataSize};
    }

    // Compares by subtraction because offset + length could wrap for hostile values; an empty
    // range at the very end of the file passes.
    void checkFileRange(std::uint64_t offset, std::uint64_t length, const char* what) const {
        if (offset > size_ || length > size_ - offset) refuse(std::string("its ") + what + " lie outside the file");
    }

    void readSegment(std::uint64_t offset, const LoadCommand& command) {
        const auto segment = readAt<SegmentCommand64>(data_, offset + command.size, offset, "a segment command");
        // readAt has shown that the command holds a whole SegmentCommand64, so the subtraction on
        // the right cannot wrap.
        if (std::uint64_t{segment.sectionCount} * sizeof(Section64) > command.size - sizeof(SegmentCommand64))
            refuse("a segment command's sections run past its end");
        const std::string name = fixedName(segment.name);
        // Skipped segments get no entry, so they don't affect the base, the span or the overlap
        // check. They still count in the numbering that fixup opcodes use; collectSegmentOrder()
        // gives them a null entry there.
        if (name == "__PAGEZERO" || (segment.vmSize == 0 && segment.fileSize == 0)) return;
        if (segment.fileSize > segment.vmSize) refuse("segment " + name + " holds more file data than memory");
        checkFileRange(segment.fileOffset, segment.fileSize, "segment contents");
        // Capping both values at 1 GiB also means that the sums of address and size in
        // checkSegments() stay far below 64 bits.
        if (segment.vmAddress > kMaxSpan || segment.vmSize > kMaxSpan)
            refuse("segment " + name + " is larger than a plug-in can be");
        // Masking with 7 keeps the read, write and execute bits alone.
        image_.segments.push_back({name, segment.vmAddress, segment.vmSize, segment.fileOffset, segment.fileSize,
                                   segment.initialProtection & 7});
        for (std::uint32_t i = 0; i < segment.sectionCount; ++i) {
            const auto section = readAt<Section64>(
                data_, offset + command.size, offset + sizeof(SegmentCommand64) + i * sizeof(Section64), "a section");
            const std::uint32_t type = section.flags & kSectionTypeMask;
            if (type >= kThreadLocalRegular && type <= kThreadLocalInitFunctionPointers)
                refuse("it uses thread-local storage, which this loader does not support");
            // Tests the section's end without adding, so nothing wraps. In a segment at 0x1000 of
            // size 0x1000, a section at 0x1F00 of size 0x100 fits, as 0xF00 <= 0xF00; with size
            // 0x101 it is refused.
            if (section.address < segment.vmAddress || section.size > segment.vmSize ||
                section.address - segment.vmAddress > segment.vmSize - section.size)
                refuse("section " + fixedName(section.name) + " lies outside its segment");
            image_.sections.push_back(
                {fixedName(section.segmentName), fixedName(section.name), section.address, section.size, type});
        }
    }

    // Sorts the segments, refuses overlaps and derives the base, the span and the fixup limit. It
    // must run after the last segment is added and before any pointer into the list is taken,
    // since sorting moves the elements.
    void checkSegments() {
        auto& segments = image_.segments;
        std::sort(segments.begin(), segments.end(),
                  [](const Segment& a, const Segment& b) { return a.vmAddress < b.vmAddress; });
        // Once sorted, comparing neighbours is enough: if no neighbours overlap, no two segments
        // do, and the last one has the highest end, which the span relies on. Segments that just
        // touch are accepted.
        for (std::size_t i = 1; i < segments.size(); ++i) {
            if (segments[i - 1].vmAddress + segments[i - 1].vmSize > segments[i].vmAddress)
                refuse("segments " + segments[i - 1].name + " and " + segments[i].name + " overlap");
        }
        image_.base = segments.front().vmAddress;
        image_.span = segments.back().vmAddress + segments.back().vmSize - image_.base;
        if (image_.span > kMaxSpan) refuse("it spans more memory than a plug-in can");
        if (image_.base % 4096 != 0) refuse("its first segment is not page-aligned");
        // One fixup for each 8 bytes of the span, plus one: a span of 0x4000 allows 2049. This
        // also stops an opcode whose repeat count is enormous, because every repeat adds a fixup.
        maxFixups_ = image_.span / 8 + 1;
    }

    // The segment holding [address, address + 8), or refuse.
    const Segment& slotSegment(std::uint64_t address) const {
        for (const Segment& segment : image_.segments) {
            // For a segment smaller than 8 bytes vmSize - 8 wraps to a huge number, so the size
            // test that follows is needed to reject it. All 8 bytes must be in one segment; a slot
            // cannot straddle two.
            if (address >= segment.vmAddress && address - segment.vmAddress <= segment.vmSize - 8 &&
                segment.vmSize >= 8)
                return segment;
        }
        refuse("a fixup points outside the image");
    }

    // The 8 bytes that the file gives for a slot. A rebase takes them as its target, and a chained
    // fixup has its whole description packed in them.
    std::uint64_t fileWord(std::uint64_t address) const {
        const Segment& segment = slotSegment(address);
        const std::uint64_t within = address - segment.vmAddress;
        if (within + 8 > segment.fileSize) return 0;  // zero-filled memory
        // No wrap here: readSegment() checked that the segment's contents lie inside the file, and
        // within + 8 is at most fileSize.
        return readAt<std::uint64_t>(data_, size_, segment.fileOffset + within, "a fixup's slot");
    }

    void addFixup(Fixup fixup) {
        // Called for its refusal only; the segment it returns is not needed. Doing it here means
        // that every stored fixup names a slot inside the image.
        slotSegment(fixup.address);
        if (image_.fixups.size() >= maxFixups_) refuse("it has more fixups than pointer slots");
        image_.fixups.push_back(std::move(fixup));
    }

    // The address of segment index plus offset, by the order of the
    // segment commands (the fixup opcodes count them that way).
    std::uint64_t segmentAddress(std::uint64_t index, std::uint64_t offset) const {
        if (index >= segmentOrder_.size()) refuse("a fixup names a segment the image does not have");
        const Segment* segment = segmentOrder_[index];
        // A null entry is a segment that readSegment() skipped. An offset equal to vmSize is
        // allowed, as later opcodes may move the address before it is used; slotSegment() has the
        // final say.
        if (segment == nullptr || offset > segment->vmSize) refuse("a fixup points outside its segment");
        return segment->vmAddress + offset;
    }

    // Carries out opcode if it is one of the address operations both
    // languages share, action being the language's rebase or bind; false
    // for any other opcode.
    template <typename Action>
    bool sharedAddressOpcode(const AddressOpcodes& opcodes, std::uint8_t opcode, std::uint8_t immediate, Reader& reader,
                             FixupCursor& cursor, Action action) const {
        if (opcode == opcodes.setSegmentAndOffsetUleb) {
            cursor.address = segmentAddress(immediate, reader.uleb());
            cursor.haveSegment = true;
        } else if (opcode == opcodes.addAddressUleb) {
            // Unsigned addition wraps, so a ULEB near 2^64 moves the address back: adding
            // 0xFFFFFFFFFFFFFFF8 goes back 8 bytes.
            cursor.address += reader.uleb();
        } else if (opcode == opcodes.actAddAddressUleb) {
            action();
            cursor.address += reader.uleb();
        } else if (opcode == opcodes.actUlebTimesSkippingUleb) {
            const std::uint64_t count = reader.uleb();
            const std::uint64_t skip = reader.uleb();
            // The action itself moves the address on by 8, and the skip comes on top. From 0x1000
            // with count 3 and skip 8, the slots are 0x1000, 0x1010 and 0x1020, and the address
            // ends at 0x1030.
            for (std::uint64_t i = 0; i < count; ++i) {
                action();
                cursor.address += skip;
            }
        } else {
            return false;
        }
        return true;
    }

    // Fills segmentOrder_ with one entry per segment command, null for those that readSegment()
    // skipped. It needs the sorted, final image_.segments, because it stores pointers into that
    // vector.
    void collectSegmentOrder() {
        // Again in command order, __PAGEZERO included, as the opcodes number them.
        std::uint64_t offset = sizeof(Header64);
        // run() has already checked every command size on this path, so the walk moves forward
        // each time and ends exactly at commandsEnd_.
        while (offset < commandsEnd_) {
            const auto command = readAt<LoadCommand>(data_, commandsEnd_, offset, "a load command");
            if (command.command == kSegment64) {
                const auto segment = readAt<SegmentCommand64>(data_, commandsEnd_, offset, "a segment command");
                const std::string name = fixedName(segment.name);
                const Segment* found = nullptr;
                for (const Segment& candidate : image_.segments) {
                    // The sorted list has lost the command order, so a segment is found again by
                    // its name and address.
                    if (candidate.name == name && candidate.vmAddress == segment.vmAddress) found = &candidate;
                }
                segmentOrder_.push_back(found);
            }
            offset += command.size;
        }
    }

    // All ranges are checked before any pointer is formed from them. Setting exportTrie_ here
    // replaces a range that a separate export trie command may have given.
    void readOpcodeFixups() {
        collectSegmentOrder();
        const DyldInfoCommand& info = *dyldInfo_;
        checkFileRange(info.rebaseOffset, info.rebaseSize, "rebase opcodes");
        checkFileRange(info.bindOffset, info.bindSize, "bind opcodes");
        checkFileRange(info.weakBindOffset, info.weakBindSize, "weak bind opcodes");
        checkFileRange(info.lazyBindOffset, info.lazyBindSize, "lazy bind opcodes");
        checkFileRange(info.exportOffset, info.exportSize, "export trie");
        readRebases(Reader(data_ + info.rebaseOffset, info.rebaseSize, "rebase information"));
        readBinds(Reader(data_ + info.bindOffset, info.bindSize, "bind information"), false);
        readBinds(Reader(data_ + info.lazyBindOffset, info.lazyBindSize, "lazy bind information"), true);
        // Weak binds let the first definition loaded win; alone in the
        // process, the image's own definitions win, as its rebases have them.
        exportTrie_ = {info.exportOffset, info.exportSize};
    }

    // Runs the rebase program on its own copy of the reader. The lambda captures the cursor by
    // reference, so it sees the moves that sharedAddressOpcode() makes. The stream may end with
    // the done opcode or simply run out.
    void readRebases(Reader reader) {
        FixupCursor cursor;
        auto rebase = [&] {
            if (!cursor.haveSegment) reader.fail("rebases before naming a segment");
            // The slot's current contents are the target: the linker stored there the unslid
            // address that the pointer should have.
            addFixup({cursor.address, false, fileWord(cursor.address), 0, {}, 0, false});
            cursor.address += 8;
        };
        while (!reader.atEnd()) {
            const auto [opcode, immediate] = reader.opcode();
            if (sharedAddressOpcode(kRebaseAddressing, opcode, immediate, reader, cursor, rebase)) continue;
            switch (opcode) {
                case kRebaseDone:
                    return;
                case kRebaseSetTypeImm:
                    if (immediate != kRebaseTypePointer) reader.fail("asks for a rebase type other than a pointer");
                    break;
                case kRebaseAddAddrImmScaled:
                    cursor.address += immediate * 8u;
                    break;
                case kRebaseDoRebaseImmTimes:
                    for (unsigned i = 0; i < immediate; ++i) rebase();
                    break;
                case kRebaseDoRebaseUlebTimes:
                    for (std::uint64_t i = 0, count = reader.uleb(); i < count; ++i) rebase();
                    break;
                default:
                    reader.fail("holds an unknown opcode");
            }
        }
    }

    int checkedOrdinal(std::uint64_t ordinal, Reader& reader) const {
        // Ordinals count from 1, so the list's size is itself a valid ordinal. Zero passes too; it
        // stands for the image itself.
        if (ordinal > image_.libraries.size()) reader.fail("names a library the image does not load");
        return static_cast<int>(ordinal);
    }

    // Runs a bind program. Library, symbol, flags and addend stay in force until an opcode changes
    // them, so one symbol can be bound to several slots. In the lazy stream they also carry over
    // from one run to the next, as nothing is reset at the done opcode.
    void readBinds(Reader reader, bool lazy) {
        int ordinal = 0;
        std::string symbol;
        std::uint8_t flags = 0;
        std::int64_t addend = 0;
        FixupCursor cursor;
        bool haveSymbol = false;
        auto bind = [&] {
            if (!cursor.haveSegment || !haveSymbol) reader.fail("binds before naming a segment and a symbol");
            addFixup({cursor.address, true, 0, ordinal, symbol, addend, (flags & kBindSymbolWeakImport) != 0});
            cursor.address += 8;
        };
        while (!reader.atEnd()) {
            const auto [opcode, immediate] = reader.opcode();
            if (sharedAddressOpcode(kBindAddressing, opcode, immediate, reader, cursor, bind)) continue;
            switch (opcode) {
                case kBindDone:
                    // Lazy binds are separate runs, each ended by DONE.
                    if (!lazy) return;
                    break;
                case kBindSetDylibOrdinalImm:
                    ordinal = checkedOrdinal(immediate, reader);
                    break;
                case kBindSetDylibOrdinalUleb:
                    ordinal = checkedOrdinal(reader.uleb(), reader);
                    break;
                case kBindSetDylibSpecialImm:
                    // The immediate is the low nibble of a negative number, so the high nibble is
                    // filled with ones before the sign is extended: 0xE becomes 0xFE, which is -2.
                    // Zero has to be kept apart, or it would turn into -16.
                    ordinal = immediate == 0 ? 0 : static_cast<int>(static_cast<std::int8_t>(0xF0 | immediate));
                    if (ordinal < kOrdinalWeakLookup) reader.fail("names an unknown special library");
                    break;
                case kBindSetSymbolTrailingFlagsImm:
                    flags = immediate;
                    symbol = reader.cString();
                    haveSymbol = true;
                    break;
                case kBindSetTypeImm:
                    if (immediate != kBindTypePointer) reader.fail("asks for a bind type other than a pointer");
                    break;
                case kBindSetAddendSleb:
                    addend = reader.sleb();
                    break;
                case kBindDoBind:
                    bind();
                    break;
                case kBindDoBindAddAddrImmScaled:
                    bind();
                    // bind() has already moved on by 8, so an immediate of 2 puts the next slot 24
                    // bytes after the one just bound.
                    cursor.address += immediate * 8u;
                    break;
                default:
                    reader.fail("holds an opcode this loader does not support");
            }
        }
    }

    // Decodes the import table first, since chained binds refer to it by index, then follows the
    // chain of each page. Offsets in this data count from the start of the blob, and reads of it
    // are limited to its length.
    void readChainedFixups() {
        const auto [offset, length] = *chainedFixups_;
        const std::uint8_t* blob = data_ + offset;
        const auto header = readAt<ChainedFixupsHeader>(blob, length, 0, "the chained fixups header");
        if (header.version != 0 || header.symbolsFormat != 0) refuse("its chained fixups are of an unknown version");
        struct Import {
            int ordinal;
            std::string name;
            std::int64_t addend;
            bool weak;
        };
        std::vector<Import> imports;
        const std::size_t entrySize = header.importsFormat == kChainedImport           ? 4
                                      : header.importsFormat == kChainedImportAddend   ? 8
                                      : header.importsFormat == kChainedImportAddend64 ? 16
                                                                                       : 0;
        if (entrySize == 0) refuse("its chained imports are of an unknown format");
        // Dividing the length avoids an overflowing product and bounds the loop by the size of the
        // data. Where each entry lies is still checked by readAt, because importsOffset can be
        // anything.
        if (header.importsCount > length / entrySize) refuse("its chained imports run past their data");
        for (std::uint32_t i = 0; i < header.importsCount; ++i) {
            const std::uint64_t at = header.importsOffset + std::uint64_t{i} * entrySize;
            std::uint64_t ordinalField, nameOffset;
            std::int64_t addend = 0;
            bool weak;
            if (header.importsFormat == kChainedImportAddend64) {
                const auto word = readAt<std::uint64_t>(blob, length, at, "a chained import");
                ordinalField = word & 0xFFFF;
                weak = (word >> 16) & 1;
                nameOffset = word >> 32;
                addend = readAt<std::int64_t>(blob, length, at + 8, "a chained import");
            } else {
                // The 4-byte word holds the library in bits 0 to 7, the weak flag in bit 8 and the
                // name offset above. For example 0x301 is library 1, weak, with its name at offset
                // 1 in the symbols.
                const auto word = readAt<std::uint32_t>(blob, length, at, "a chained import");
                ordinalField = word & 0xFF;
                weak = (word >> 8) & 1;
                nameOffset = word >> 9;
                if (header.importsFormat == kChainedImportAddend)
                    addend = readAt<std::int32_t>(blob, length, at + 4, "a chained import");
            }
            const unsigned ordinalBits = header.importsFormat == kChainedImportAddend64 ? 16 : 8;
            int ordinal = static_cast<int>(ordinalField);
            // The top three values of the field are negative ordinals. In an 8-bit field 0xFE is
            // 254 - 256 = -2, and in a 16-bit field 0xFFFE gives the same. Other values must name
            // a library the image loads.
            if (ordinalField >= (std::uint64_t{1} << ordinalBits) - 3)
                ordinal = static_cast<int>(ordinalField) - (1 << ordinalBits);  // the special ordinals
            else if (ordinalField > image_.libraries.size())
                refuse("a chained import names a library the image does not load");
            const std::uint64_t nameAt = std::uint64_t{header.symbolsOffset} + nameOffset;
            if (nameAt >= length) refuse("a chained import's name lies outside its data");
            const char* name = reinterpret_cast<const char*>(blob + nameAt);
            const std::size_t nameLength = strnlen(name, length - nameAt);
            if (nameLength == length - nameAt) refuse("a chained import's name is not terminated");
            imports.push_back({ordinal, std::string(name, nameLength), addend, weak});
        }

        const auto segmentCount = readAt<std::uint32_t>(blob, length, header.startsOffset, "the chain starts");
        for (std::uint32_t s = 0; s < segmentCount; ++s) {
            const auto infoOffset =
                readAt<std::uint32_t>(blob, length, header.startsOffset + 4 + std::uint64_t{s} * 4, "the chain starts");
            // The table has an entry for each segment; zero marks one without fixups.
            if (infoOffset == 0) continue;
            const std::uint64_t info = std::uint64_t{header.startsOffset} + infoOffset;
            // The fields are read one by one at their byte offsets; the array of page starts
            // follows the page count directly, at 22.
            const auto pageSize = readAt<std::uint16_t>(blob, length, info + 4, "a segment's chain starts");
            const auto format = readAt<std::uint16_t>(blob, length, info + 6, "a segment's chain starts");
            const auto segmentOffset = readAt<std::uint64_t>(blob, length, info + 8, "a segment's chain starts");
            const auto pageCount = readAt<std::uint16_t>(blob, length, info + 20, "a segment's chain starts");
            if (format != kChainedPointer64 && format != kChainedPointer64Offset)
                refuse("its chained fixups use a pointer format other than x86-64's");
            if (pageSize == 0) refuse("its chained fixups have no page size");
            for (std::uint16_t page = 0; page < pageCount; ++page) {
                const auto start = readAt<std::uint16_t>(blob, length, info + 22 + std::uint64_t{page} * 2,
                                                         "a segment's chain starts");
                if (start == kChainedPageStartNone) continue;
                // segmentOffset counts from the image's base. With base 0, segment offset 0x4000,
                // page 2 of 0x1000 bytes and start 0x10, the chain begins at 0x6010.
                std::uint64_t address = image_.base + segmentOffset + std::uint64_t{page} * pageSize + start;
                // Each slot holds its fixup and the distance to the next slot. The address only
                // climbs, and fileWord() refuses once it leaves the segments, so a chain cannot
                // loop.
                for (;;) {
                    const std::uint64_t word = fileWord(address);
                    // Bits 51 to 62 give the distance in units of 4 bytes, so 2 means the slot 8
                    // bytes on; zero ends the chain.
                    const std::uint64_t next = (word >> 51) & 0xFFF;
                    // The top bit tells a bind from a rebase. A bind has the import's index in
                    // bits 0 to 23 and a small unsigned addend, 0 to 255, in bits 24 to 31, which
                    // is added to the import's own.
                    if (word >> 63) {
                        const std::uint64_t index = word & 0xFFFFFF;
                        if (index >= imports.size()) refuse("a chained bind names an import that does not exist");
                        const Import& import = imports[index];
                        const auto inlineAddend = static_cast<std::int64_t>((word >> 24) & 0xFF);
                        addFixup(
                            {address, true, 0, import.ordinal, import.name, import.addend + inlineAddend, import.weak});
                    } else {
                        // A rebase has a 36-bit target and, above it, 8 bits that belong in the
                        // top byte of the finished pointer. In the offset format the target counts
                        // from the base; in the other it is already an unslid address.
                        const std::uint64_t target = word & 0xFFFFFFFFFull;
                        const std::uint64_t high8 = (word >> 36) & 0xFF;
                        const std::uint64_t unslid =
                            (format == kChainedPointer64Offset ? image_.base + target : target) | (high8 << 56);
                        addFixup({address, false, unslid, 0, {}, 0, false});
                    }
                    if (next == 0) break;
                    address += next * 4;
                }
            }
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    Image& image_;
    // File offset just past the last load command, and the size limit when commands are read.
    std::uint64_t commandsEnd_ = 0;
    std::uint64_t maxFixups_ = 0;
    // Empty when there is no such command; its presence is what makes run() read opcode fixups.
    std::optional<DyldInfoCommand> dyldInfo_;
    // File offset and length of the blob, already checked against the file.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> chainedFixups_;
    std::pair<std::uint64_t, std::uint64_t> exportTrie_{0, 0};
    // Points into image_.segments, so that vector must not grow or be sorted once this is filled.
    std::vector<const Segment*> segmentOrder_;
};

}  // namespace

// Resets the image first and again after a refusal, so a caller never sees a half-read one. The
// reason is written only on failure. Running out of memory is reported like any other refusal.
bool parseImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& reason) {
    image = Image{};
    try {
        Parser(data, size, image).run();
        return true;
    } catch (const Refusal& refusal) {
        reason = refusal.reason();
    } catch (const std::bad_alloc&) {
        reason = "it needs more memory than is available";
    }
    image = Image{};
    return false;
}

// Walks down from the root, at each node following the first edge that continues the name.
// "_plugin_init" may match "_plug", bringing matched to 5, then "in_init", bringing it to 12, the
// whole name. An empty trie refuses at the first read and so answers false. Use offset only after
// a true result, as it is also written when the value turns out to lie beyond the span.
bool findExport(const Image& image, const std::string& name, std::uint64_t& offset) {
    const std::vector<std::uint8_t>& trie = image.exportTrie;
    try {
        Reader reader(trie.data(), trie.size(), "export trie");
        std::size_t matched = 0;
        // Each step moves to a child; a trie deeper than its size loops.
        for (std::size_t steps = 0; steps <= trie.size(); ++steps) {
            const std::uint64_t terminalSize = reader.uleb();
            // The children follow the node's own export data, whose size is given first. The sum
            // is used only after the next line has rejected an impossible size.
            const std::size_t childrenAt = reader.position() + static_cast<std::size_t>(terminalSize);
            if (terminalSize > trie.size()) return false;
            if (matched == name.size()) {
                // The name ends at a node that only leads to longer names, so it is not exported
                // itself.
                if (terminalSize == 0) return false;
                const std::uint64_t flags = reader.uleb();
                // Only a plain address in this image will do: a re-export lives in another
                // library, and a stub with a resolver needs code to run to pick its address.
                if ((flags & kExportKindMask) != kExportKindRegular ||
                    (flags & (kExportReexport | kExportStubAndResolver)))
                    return false;
                offset = reader.uleb();
                return offset < image.span;
            }
            reader.seek(childrenAt);
            const std::uint8_t children = reader.byte();
            bool descended = false;
            for (std::uint8_t i = 0; i < children && !descended; ++i) {
                const std::string edge = reader.cString();
                const std::uint64_t child = reader.uleb();
                // compare() takes at most edge.size() characters, so an edge longer than the rest
                // of the name does not match. Empty edges are passed over, as they would descend
                // without matching anything.
                if (!edge.empty() && name.compare(matched, edge.size(), edge) == 0) {
                    if (child >= trie.size()) return false;
                    matched += edge.size();
                    reader.seek(static_cast<std::size_t>(child));
                    descended = true;
                }
            }
            if (!descended) return false;
        }
    } catch (const Refusal&) {
    }
    return false;
}

// Lists names of every export kind, including re-exports, so findExport() may still answer false
// for one of them. After a false result names can hold part of the list.
bool listExports(const Image& image, std::vector<std::string>& names) {
    const std::vector<std::uint8_t>& trie = image.exportTrie;
    names.clear();
    if (trie.empty()) return true;
    try {
        // Depth first, each node with the name that leads to it. Every edge
        // points further on, so a node is visited once and a loop is refused.
        std::vector<std::pair<std::size_t, std::string>> pending{{0, ""}};
        Reader reader(trie.data(), trie.size(), "export trie");
        while (!pending.empty()) {
            // Moved out before pop_back(), which destroys the element.
            auto [at, prefix] = std::move(pending.back());
            pending.pop_back();
            reader.seek(at);
            const std::uint64_t terminalSize = reader.uleb();
            if (terminalSize > trie.size() - reader.position()) return false;
            // Only a node with export data of its own ends a name; the others are shared prefixes.
            if (terminalSize > 0) names.push_back(prefix);
            reader.seek(reader.position() + static_cast<std::size_t>(terminalSize));
            const std::uint8_t children = reader.byte();
            for (std::uint8_t i = 0; i < children; ++i) {
                std::string edge = reader.cString();
                const std::uint64_t child = reader.uleb();
                // Requiring child > at makes offsets rise along every path, so each path must come
                // to an end within the trie.
                if (edge.empty() || child <= at || child >= trie.size()) return false;
                pending.emplace_back(static_cast<std::size_t>(child), prefix + edge);
            }
            // Caps what a damaged trie can make this function collect at one entry per byte of the
            // trie.
            if (names.size() + pending.size() > trie.size()) return false;
        }
    } catch (const Refusal&) {
        return false;
    }
    // The stack yields the last child first, so the names come out in no useful order until
    // sorted.
    std::sort(names.begin(), names.end());
    return true;
}

// Gives the first match in load command order. The pointer leads into image.sections and holds
// only as long as that vector is unchanged.
const Section* findSectionOfType(const Image& image, std::uint32_t type) {
    for (const Section& section : image.sections) {
        if (section.type == type) return &section;
    }
    return nullptr;
}

// Compares the segment name recorded in the section itself, not that of the segment command it was
// listed under. Both names must match exactly.
const Section* findSection(const Image& image, const char* segmentName, const char* name) {
    for (const Section& section : image.sections) {
        if (section.segmentName == segmentName && section.name == name) return &section;
    }
    return nullptr;
}

}  // namespace macho
