// Damaged and foreign images, made from the built one: the loader refuses
// each with one sentence naming the file and the reason, and never crashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "image_bytes.h"
#include "macho_format.h"
#include "macho_loader.h"

namespace {

using namespace image_bytes;

Bytes builtFile() { return readFile(TAVELMORINE_AU_MACHO_IMAGE); }

// The universal file's table, read big-endian: magic, count, then per slice
// cputype, cpusubtype, offset, size, align.
std::uint32_t bigEndianAt(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
           std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}
void writeBigEndianAt(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
constexpr std::size_t kSliceEntry = 20;
std::size_t sliceEntry(const Bytes& file, std::uint32_t cpuType) {
    for (std::uint32_t i = 0; i < bigEndianAt(file, 4); ++i) {
        const std::size_t entry = 8 + i * kSliceEntry;
        if (bigEndianAt(file, entry) == cpuType) return entry;
    }
    ADD_FAILURE() << "no slice for processor " << cpuType;
    return 8;
}
constexpr std::uint32_t kX86_64 = 0x01000007;
constexpr std::uint32_t kArm64 = 0x0100000C;

// The x86-64 image itself, cut from the bundle's universal file.
Bytes builtImage() {
    const Bytes file = builtFile();
    EXPECT_EQ(bigEndianAt(file, 0), 0xCAFEBABEu) << "the bundle's executable is not a universal file";
    const std::size_t entry = sliceEntry(file, kX86_64);
    const std::size_t offset = bigEndianAt(file, entry + 8);
    return Bytes(file.begin() + static_cast<long>(offset),
                 file.begin() + static_cast<long>(offset + bigEndianAt(file, entry + 12)));
}

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/macho-refusal-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = path_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::size_t find(const Bytes& bytes, std::size_t from, std::size_t to, const std::string& text) {
    const auto at = std::search(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to),
                                text.begin(), text.end());
    EXPECT_NE(at, bytes.begin() + static_cast<long>(to)) << text;
    return static_cast<std::size_t>(at - bytes.begin());
}

// Opens path and expects a refusal naming it, with reason in the sentence.
void expectRefused(const std::string& path, const std::string& reason) {
    char error[512];
    std::memset(error, 'x', sizeof error);
    MachOImage* image = machoOpen(path.c_str(), error, sizeof error);
    if (image) machoClose(image);
    ASSERT_EQ(image, nullptr) << "accepted " << path;
    const std::string message = error;
    EXPECT_EQ(message.rfind("Cannot load " + path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_EQ(message.back(), '.') << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* reason;
};

// Each damage done to a copy of good, written out and opened: refused with
// its reason.
void expectEachRefused(const Bytes& good, const std::vector<Damage>& cases) {
    ScratchDirectory scratch;
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        Bytes bytes = good;
        damage.apply(bytes);
        expectRefused(scratch.write(damage.name, bytes), damage.reason);
    }
}

}  // namespace

TEST(MachORefusal, DamagedImagesAreRefusedWithTheirReason) {
    const Bytes good = builtImage();
    ASSERT_GT(good.size(), 4096u);
    const std::vector<Damage> cases = {
        {"elf",
         [](Bytes& b) {
             std::memcpy(b.data(),
                         "\x7f"
                         "ELF",
                         4);
         },
         "not a 64-bit little-endian Mach-O image"},
        // A universal file's magic on the image: its "table" runs past the file.
        {"universal", [](Bytes& b) { writeAt<std::uint32_t>(b, 0, 0xBEBAFECA); }, "universal file"},
        {"arm64", [](Bytes& b) { writeAt<std::int32_t>(b, 4, 0x0100000C); }, "not built for x86-64"},
        {"executable", [](Bytes& b) { writeAt<std::uint32_t>(b, 12, 2); }, "neither a bundle nor a dynamic library"},
        {"commands-past-end", [](Bytes& b) { writeAt<std::uint32_t>(b, 20, 0x7FFFFFF0); },
         "load commands run past the end of the file"},
        {"command-overlaps", [](Bytes& b) { writeAt<std::uint32_t>(b, sizeof(macho::Header64) + 4, 0x10000); },
         "overlaps its neighbours"},
        {"command-size-zero", [](Bytes& b) { writeAt<std::uint32_t>(b, sizeof(macho::Header64) + 4, 0); },
         "overlaps its neighbours"},
        {"segments-overlap",
         [](Bytes& b) {
             const std::size_t second = commandOffset(b, macho::kSegment64, 1);
             writeAt<std::uint64_t>(b, second + offsetof(macho::SegmentCommand64, vmAddress), 0);
         },
         "overlap"},
        {"segment-past-file",
         [](Bytes& b) {
             const std::size_t first = commandOffset(b, macho::kSegment64, 0);
             writeAt<std::uint64_t>(b, first + offsetof(macho::SegmentCommand64, fileOffset), 1u << 28);
         },
         "lie outside the file"},
        {"rebase-outside-segment",
         [](Bytes& b) {
             const auto info = readAt<macho::DyldInfoCommand>(b, commandOffset(b, macho::kDyldInfoOnly));
             // set type pointer; segment 1 at offset 0x1FFFFF; rebase once; done
             const std::uint8_t opcodes[] = {0x11, 0x21, 0xFF, 0xFF, 0x7F, 0x51, 0x00};
             std::memcpy(b.data() + info.rebaseOffset, opcodes, sizeof opcodes);
         },
         "points outside"},
        {"rebase-unknown-segment",
         [](Bytes& b) {
             const auto info = readAt<macho::DyldInfoCommand>(b, commandOffset(b, macho::kDyldInfoOnly));
             const std::uint8_t opcodes[] = {0x11, 0x2F, 0x00, 0x51, 0x00};
             std::memcpy(b.data() + info.rebaseOffset, opcodes, sizeof opcodes);
         },
         "names a segment the image does not have"},
        {"bind-unknown-library",
         [](Bytes& b) {
             const auto info = readAt<macho::DyldInfoCommand>(b, commandOffset(b, macho::kDyldInfoOnly));
             b[info.bindOffset] = 0x1F;  // library ordinal 15
         },
         "names a library the image does not load"},
        {"unbindable-import",
         [](Bytes& b) {
             const auto info = readAt<macho::DyldInfoCommand>(b, commandOffset(b, macho::kDyldInfoOnly));
             const std::size_t at =
                 find(b, info.lazyBindOffset, info.lazyBindOffset + info.lazyBindSize, std::string("_rand", 6));
             b[at + 4] = 'k';
         },
         "imports _rank from /usr/lib/libSystem.B.dylib, which this loader cannot provide"},
        {"unknown-framework",
         [](Bytes& b) {
             const std::size_t at = find(b, 0, 4096, "AudioToolbox.framework/Versions/A/AudioToolbox");
             std::memcpy(b.data() + at, "AudioToolbax", 12);
         },
         "_AudioUnitRender from /System/Library/Frameworks/AudioToolbax"},
    };
    expectEachRefused(good, cases);
}

TEST(MachORefusal, DamagedUniversalFilesAreRefused) {
    const Bytes good = builtFile();
    ASSERT_GT(good.size(), 8192u);
    const auto field = [](std::uint32_t cpuType, std::size_t at, std::uint32_t value) {
        return [=](Bytes& b) { writeBigEndianAt(b, sliceEntry(b, cpuType) + at, value); };
    };
    const std::vector<Damage> cases = {
        {"no-x86-64-slice", field(kX86_64, 0, 0x12),  // 64-bit PowerPC
         "it is a universal file without an x86-64 slice, the only kind this loader runs"},
        {"two-x86-64-slices", field(kArm64, 0, kX86_64), "more than one x86-64 slice"},
        {"no-slices", [](Bytes& b) { writeBigEndianAt(b, 4, 0); }, "without an x86-64 slice"},
        {"table-past-end",
         [](Bytes& b) {
             writeBigEndianAt(b, 4, 60);
             b.resize(1000);
         },
         "slice table runs past the end"},
        {"table-too-long", [](Bytes& b) { writeBigEndianAt(b, 4, 0x10000); }, "more slices than any universal file"},
        {"slice-past-end", field(kX86_64, 12, 0x7FFFFFF0), "slice that lies outside the file"},
        {"slice-offset-past-end", field(kArm64, 8, 0xFFFFFFF0), "slice that lies outside the file"},
        {"slice-over-table", field(kX86_64, 8, 0), "overlaps the slice table"},
        {"slices-overlap",
         [](Bytes& b) {
             writeBigEndianAt(b, sliceEntry(b, kArm64) + 8, bigEndianAt(b, sliceEntry(b, kX86_64) + 8) + 64);
         },
         "slices overlap each other"},
        // The table says x86-64 where the arm64 image lies: the image itself is read.
        {"slice-of-another-processor",
         [](Bytes& b) {
             const std::size_t x86 = sliceEntry(b, kX86_64);
             const std::size_t arm = sliceEntry(b, kArm64);
             for (std::size_t at : {std::size_t{8}, std::size_t{12}}) {
                 const std::uint32_t value = bigEndianAt(b, x86 + at);
                 writeBigEndianAt(b, x86 + at, bigEndianAt(b, arm + at));
                 writeBigEndianAt(b, arm + at, value);
             }
         },
         "not built for x86-64"},
        {"cut-short", [](Bytes& b) { b.resize(6); }, "header is cut short"},
    };
    expectEachRefused(good, cases);
}

TEST(MachORefusal, DamagedChainedFixupsAreRefused) {
    const Bytes good = readFile(TAVELMORINE_FIXTURE_CHAINED);
    ASSERT_GT(good.size(), 1024u);
    const auto chains = [](const Bytes& b) {
        return readAt<macho::LinkeditDataCommand>(b, commandOffset(b, macho::kDyldChainedFixups)).dataOffset;
    };
    // The starts of the first segment that has any.
    const auto segmentStarts = [&](const Bytes& b) {
        const std::size_t blob = chains(b);
        const auto header = readAt<macho::ChainedFixupsHeader>(b, blob);
        const std::size_t starts = blob + header.startsOffset;
        const auto count = readAt<std::uint32_t>(b, starts);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto offset = readAt<std::uint32_t>(b, starts + 4 + 4 * i);
            if (offset != 0) return starts + offset;
        }
        ADD_FAILURE() << "no segment with chains";
        return std::size_t{0};
    };
    const std::vector<Damage> cases = {
        {"pointer-format", [&](Bytes& b) { writeAt<std::uint16_t>(b, segmentStarts(b) + 6, 1); },
         "pointer format other than x86-64's"},
        {"import-library",
         [&](Bytes& b) {
             const std::size_t blob = chains(b);
             const auto header = readAt<macho::ChainedFixupsHeader>(b, blob);
             b[blob + header.importsOffset] = 9;  // ordinal 9 of one library
         },
         "names a library the image does not load"},
        {"import-name",
         [&](Bytes& b) {
             const std::size_t blob = chains(b);
             const auto header = readAt<macho::ChainedFixupsHeader>(b, blob);
             const auto import = readAt<std::uint32_t>(b, blob + header.importsOffset);
             writeAt<std::uint32_t>(b, blob + header.importsOffset, (import & 0x1FF) | (0x7FFFFFu << 9));
         },
         "name lies outside its data"},
        {"version", [&](Bytes& b) { writeAt<std::uint32_t>(b, chains(b), 1); }, "unknown version"},
    };
    expectEachRefused(good, cases);
}

TEST(MachORefusal, EveryTruncationIsRefused) {
    const Bytes good = builtImage();
    ScratchDirectory scratch;
    for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{31}, std::size_t{32}, std::size_t{100},
                               std::size_t{1000}, std::size_t{4096}, good.size() / 2, good.size() - 4000}) {
        SCOPED_TRACE(length);
        expectRefused(scratch.write("truncated", Bytes(good.begin(), good.begin() + static_cast<long>(length))), "");
    }
}

TEST(MachORefusal, BundlesMustNameAnExecutableInside) {
    ScratchDirectory scratch;
    const std::string bundle = scratch.path() + "/Broken.component";
    std::filesystem::create_directories(bundle + "/Contents/MacOS");
    expectRefused(bundle, "the bundle has no Contents/Info.plist");
    const auto plist = [&](const std::string& executable) {
        const std::string text =
            "<plist><dict><key>CFBundleExecutable</key>\n\t<string>" + executable + "</string></dict></plist>";
        scratch.write("Broken.component/Contents/Info.plist", Bytes(text.begin(), text.end()));
    };
    plist("../../escape");
    expectRefused(bundle, "names an executable outside Contents/MacOS");
    plist("Missing");
    expectRefused(bundle, "the file cannot be read");
    const std::string none = "<plist><dict></dict></plist>";
    scratch.write("Broken.component/Contents/Info.plist", Bytes(none.begin(), none.end()));
    expectRefused(bundle, "names no executable");
}

TEST(MachORefusal, ErrorIsCutToTheCallersBuffer) {
    char error[24];
    std::memset(error, 'x', sizeof error);
    EXPECT_EQ(machoOpen("/nonexistent/TavelmorineAU", error, 16), nullptr);
    EXPECT_EQ(std::strlen(error), 15u);
    EXPECT_EQ(error[16], 'x') << "wrote past the given size";
}
