// libFuzzer over the Mach-O reader of tools/macho_loader: any bytes are
// either refused with a reason or read into a layout whose every fixup lies
// inside the image; looking up exports in what was read never faults. A
// universal file's x86-64 slice lies inside the file and is read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "macho_image.h"
#include "universal_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    macho::Image image;
    std::string reason;
    if (macho::isUniversalFile(data, size)) {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        if (!macho::findX86_64Slice(data, size, offset, length, reason)) {
            if (reason.empty()) std::abort();
            return 0;
        }
        if (offset > size || length > size - offset) std::abort();
        data += offset;
        size = static_cast<std::size_t>(length);
    }
    if (!macho::parseImage(data, size, image, reason)) {
        if (reason.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    for (const macho::Fixup& fixup : image.fixups) {
        bool inside = false;
        for (const macho::Segment& segment : image.segments) {
            inside = inside ||
                     (fixup.address >= segment.vmAddress && fixup.address + 8 <= segment.vmAddress + segment.vmSize);
        }
        if (!inside) std::abort();
        if (fixup.bind && fixup.ordinal > static_cast<int>(image.libraries.size())) std::abort();
    }
    std::uint64_t offset = 0;
    for (const char* name : {"_TavelmorineEntry", "_fixtureLength", "_", ""}) {
        if (macho::findExport(image, name, offset) && offset >= image.span) std::abort();
    }
    return 0;
}
