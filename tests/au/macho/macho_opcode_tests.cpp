// The fixup opcodes, read by the loader from the small bundle linked with
// them, its rebase or bind opcodes replaced: each operation puts its fixups
// where the format says.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_bytes.h"
#include "macho_format.h"
#include "macho_image.h"

namespace {

using namespace image_bytes;

enum class Stream { rebase, bind };

// The fixups the stream makes, as offsets into the bundle's second segment
// (by command order), after a start of its own: for rebases, type pointer
// and segment 1 at offset 8; for binds, symbol "_x", type pointer, library 1
// and segment 1 at offset 8. The stream ends with DONE.
std::vector<std::uint64_t> fixupOffsets(Stream kind, const Bytes& opcodes) {
    Bytes file = readFile(TAVELMORINE_FIXTURE_OPCODES);
    const std::size_t infoAt = commandOffset(file, macho::kDyldInfoOnly);
    auto info = readAt<macho::DyldInfoCommand>(file, infoAt);
    Bytes stream = kind == Stream::rebase ? Bytes{0x11, 0x21, 0x08} : Bytes{0x40, '_', 'x', 0, 0x51, 0x11, 0x71, 0x08};
    stream.insert(stream.end(), opcodes.begin(), opcodes.end());
    stream.push_back(0x00);
    (kind == Stream::rebase ? info.rebaseOffset : info.bindOffset) = static_cast<std::uint32_t>(file.size());
    (kind == Stream::rebase ? info.rebaseSize : info.bindSize) = static_cast<std::uint32_t>(stream.size());
    writeAt(file, infoAt, info);
    file.insert(file.end(), stream.begin(), stream.end());
    const auto segment = readAt<macho::SegmentCommand64>(file, commandOffset(file, macho::kSegment64, 1));

    macho::Image image;
    std::string reason;
    EXPECT_TRUE(macho::parseImage(file.data(), file.size(), image, reason)) << reason;
    std::vector<std::uint64_t> offsets;
    for (const macho::Fixup& fixup : image.fixups) {
        if (kind == Stream::rebase ? !fixup.bind : fixup.symbol == "_x")
            offsets.push_back(fixup.address - segment.vmAddress);
    }
    return offsets;
}

TEST(MachOFixupOpcodes, EachOperationPutsItsFixupsWhereTheFormatSays) {
    struct Case {
        const char* what;
        Stream kind;
        Bytes opcodes;
        std::vector<std::uint64_t> offsets;
    };
    const Case cases[] = {
        {"rebase", Stream::rebase, {0x51}, {0x08}},
        {"rebase 3 times", Stream::rebase, {0x53}, {0x08, 0x10, 0x18}},
        {"rebase ULEB 2 times", Stream::rebase, {0x60, 0x02}, {0x08, 0x10}},
        {"add ULEB 0x18, rebase", Stream::rebase, {0x30, 0x18, 0x51}, {0x20}},
        {"add 2 pointers, rebase", Stream::rebase, {0x42, 0x51}, {0x18}},
        {"rebase and add ULEB 0x10, rebase", Stream::rebase, {0x70, 0x10, 0x51}, {0x08, 0x20}},
        {"rebase 3 times skipping 8", Stream::rebase, {0x80, 0x03, 0x08}, {0x08, 0x18, 0x28}},
        {"segment 1 at 0x30, rebase", Stream::rebase, {0x21, 0x30, 0x51}, {0x30}},
        {"bind twice", Stream::bind, {0x90, 0x90}, {0x08, 0x10}},
        {"add ULEB 0x18, bind", Stream::bind, {0x80, 0x18, 0x90}, {0x20}},
        {"bind and add ULEB 0x10, bind", Stream::bind, {0xA0, 0x10, 0x90}, {0x08, 0x20}},
        {"bind and add 2 pointers, bind", Stream::bind, {0xB2, 0x90}, {0x08, 0x20}},
        {"bind 3 times skipping 8", Stream::bind, {0xC0, 0x03, 0x08}, {0x08, 0x18, 0x28}},
        {"segment 1 at 0x30, bind", Stream::bind, {0x71, 0x30, 0x90}, {0x30}},
    };
    for (const Case& c : cases) EXPECT_EQ(fixupOffsets(c.kind, c.opcodes), c.offsets) << c.what;
}

}  // namespace
