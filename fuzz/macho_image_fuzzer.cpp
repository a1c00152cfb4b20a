// libFuzzer over the Mach-O reader of tools/macho_loader: any bytes are
// either refused with a reason or read into a layout whose every fixup lies
// inside the image; looking up exports in what was read never faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "macho_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    macho::Image image;
    std::string reason;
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
