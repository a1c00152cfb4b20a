/*
 * Turns a Mach-O file into running code inside this process. machoOpen picks the file, cuts out
 * the x86-64 slice if needed, has it parsed into a layout and hands both to Loader, which builds
 * the image step by step. A step that cannot go on throws macho::Refusal; machoOpen turns it into
 * text and gives the half-built image to release(). A MachOImage carries all that must be undone
 * later, and gOpenImages lets exit handlers registered by image code find their image. machoClose
 * runs the image's own shutdown code first, then takes the same release() path.
 */
#include "macho_loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "darwin_libsystem.h"
#include "macho_format.h"
#include "macho_image.h"
#include "refusal.h"
#include "universal_file.h"

extern "C" {
// libgcc's unwinder: registers a null-terminated table of FDE pointers, read
// in place (their pc-relative fields stay valid).
void __register_frame_table(void* table);
// Takes the same address that was given at registration, so the table must neither move nor be
// freed in between.
void __deregister_frame(void* table);
}

struct MachOImage {
    macho::Image layout;
    std::vector<std::string> exports;  // C names
    // Start of the mapping, which corresponds to layout.base; null until map() has succeeded.
    std::uint8_t* memory = nullptr;
    // The FDE pointers and a closing null. Must not be resized once registered, because the
    // unwinder keeps using this buffer.
    std::vector<const void*> frameTable;
    // Filled before the first initialiser runs; machoClose calls them last to first.
    std::vector<void (*)()> terminators;
    // What the image registered with __cxa_atexit, in registration order.
    std::vector<std::pair<void (*)(void*), void*>> exitHandlers;
};

namespace {

// The open images, for __cxa_atexit to find the one a handler belongs to.
std::mutex gOpenImagesMutex;
// Not owning. An image is listed from just before its initialisers run until release() takes it
// out.
std::vector<MachOImage*> gOpenImages;

}  // namespace

// Compares dso with the start of each mapping, so an address further inside an image is not
// recognised. The lock covers the append as well as the search. False means that no open image
// matched and nothing was recorded.
bool macho::addImageExitHandler(void (*handler)(void*), void* argument, void* dso) {
    const std::lock_guard<std::mutex> lock(gOpenImagesMutex);
    for (MachOImage* image : gOpenImages) {
        if (dso == image->memory) {
            image->exitHandlers.emplace_back(handler, argument);
            return true;
        }
    }
    return false;
}

namespace {

constexpr std::uint64_t kPageSize = 4096;
constexpr char kFrameworks[] = "/System/Library/Frameworks/";
constexpr char kLibSystem[] = "/usr/lib/libSystem.B.dylib";
// Frameworks whose calls the stand-in system library answers.
const char* const kStandInFrameworks[] = {"CoreFoundation", "CoreServices", "AudioToolbox", "AudioUnit"};
constexpr char kStandInLibrary[] = "libTavelmorineMacSystem.so";

using macho::refuse;

// stat follows symbolic links, so a link to a bundle counts. A path that does not exist gives
// false, and readFile then refuses it.
bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A bundle's executable: Contents/MacOS/ and the name its property list gives.
std::string bundleExecutable(const std::string& bundle) {
    // A plain text search, not an XML parser: it finds the key, skips white space and expects the
    // opening string tag right there.
    std::ifstream plist(bundle + "/Contents/Info.plist");
    if (!plist) refuse("the bundle has no Contents/Info.plist");
    const std::string text((std::istreambuf_iterator<char>(plist)), std::istreambuf_iterator<char>());
    static const std::string kKey = "<key>CFBundleExecutable</key>";
    static const std::string kOpen = "<string>";
    std::size_t at = text.find(kKey);
    if (at != std::string::npos) at = text.find_first_not_of(" \t\r\n", at + kKey.size());
    if (at == std::string::npos || text.compare(at, kOpen.size(), kOpen) != 0)
        refuse("the bundle's Info.plist names no executable");
    const std::size_t start = at + kOpen.size();
    const std::size_t end = text.find('<', start);
    if (end == std::string::npos) refuse("the bundle's Info.plist names no executable");
    const std::string name = text.substr(start, end - start);
    // The name must be a single path component, or the joined path could leave Contents/MacOS.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        refuse("the bundle's Info.plist names an executable outside Contents/MacOS");
    return bundle + "/Contents/MacOS/" + name;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) refuse("the file cannot be read");
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void* standInSymbol(const std::string& name) {
    // RTLD_NOLOAD only finds the library if the process already has it. The static keeps the first
    // answer, null included, for the life of the process.
    static void* library = dlopen(kStandInLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr || name.size() < 2 || name[0] != '_') return nullptr;
    // Mach-O puts an underscore before C names and ELF does not: _CFRelease is looked up as
    // CFRelease. The size check above turns away a lone underscore, which would leave an empty
    // name.
    void* symbol = dlsym(library, name.c_str() + 1);
    // Only the stand-in's own definitions, not those of its dependencies.
    Dl_info info;
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr ||
        std::strstr(info.dli_fname, kStandInLibrary) == nullptr)
        return nullptr;
    // The address the stand-in's own code uses: a program that refers to a
    // variable of the library holds the copy that everyone shares.
    return dlsym(RTLD_DEFAULT, name.c_str() + 1);
}

// Only the full versioned install name matches, such as
// /System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation.
bool isStandInFramework(const std::string& installName) {
    for (const char* framework : kStandInFrameworks) {
        if (installName == std::string(kFrameworks) + framework + ".framework/Versions/A/" + framework) return true;
    }
    return false;
}

// Fills an image that the caller owns. A refusal part way leaves what was done so far in the
// image, for release() to undo.
class Loader {
public:
    explicit Loader(MachOImage& image) : image_(image), layout_(image.layout) {}

    // The order matters. Fixups are written while the pages are still writable, and the function
    // pointers read later are only valid once rebased. Frames are registered before image code
    // runs, so that an exception in an initialiser can unwind. Terminators are checked before the
    // initialisers, so a bad one refuses the image before any of its code has run.
    void load(const std::vector<std::uint8_t>& file) {
        map(file);
        applyFixups();
        protect();
        registerFrames();
        collectTerminators();
        {
            // The image must be listed before its initialisers run, since they may register exit
            // handlers. The lock ends with this block because addImageExitHandler takes the same
            // mutex, which is not recursive.
            const std::lock_guard<std::mutex> lock(gOpenImagesMutex);
            gOpenImages.push_back(&image_);
        }
        runInitialisers();
    }

private:
    // Turns an address as the file counts it into one in this process: with base 0x100000000,
    // address 0x100004000 becomes memory + 0x4000. The address must lie within the layout's span.
    std::uint8_t* at(std::uint64_t address) const { return image_.memory + (address - layout_.base); }

    void map(const std::vector<std::uint8_t>& file) {
        // One mapping for the whole span keeps the distances between segments, on which
        // pc-relative code depends. Anonymous pages start as zeros, so the part of a segment
        // beyond its file bytes needs no clearing.
        void* memory = mmap(nullptr, layout_.span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) refuse("there is no room to map it");
        image_.memory = static_cast<std::uint8_t*>(memory);
        for (const macho::Segment& segment : layout_.segments) {
            // protect() hands the start of each segment to mprotect, which accepts only
            // page-aligned addresses.
            if (segment.vmAddress % kPageSize != 0) refuse("segment " + segment.name + " is not page-aligned");
            std::memcpy(at(segment.vmAddress), file.data() + segment.fileOffset, segment.fileSize);
        }
    }

    // Finds the address for a bind by its library ordinal. A symbol not found gives null for a
    // weak import and a refusal for any other.
    void* resolve(const macho::Fixup& fixup) const {
        void* found = nullptr;
        std::string from;
        if (fixup.ordinal >= 1) {
            from = layout_.libraries[static_cast<std::size_t>(fixup.ordinal - 1)];
            if (from == kLibSystem)
                found = macho::libSystemSymbol(fixup.symbol);
            else if (isStandInFramework(from))
                found = standInSymbol(fixup.symbol);
        } else if (fixup.ordinal == macho::kOrdinalSelf || fixup.ordinal == macho::kOrdinalWeakLookup) {
            from = "the image itself";
            std::uint64_t offset;
            if (macho::findExport(layout_, fixup.symbol, offset)) found = image_.memory + offset;
        } else if (fixup.ordinal == macho::kOrdinalFlatLookup) {
            from = "any library";
            found = macho::libSystemSymbol(fixup.symbol);
            if (found == nullptr) found = standInSymbol(fixup.symbol);
        } else {
            // The remaining ordinals are not searched, so such an import passes only if it is
            // weak.
            from = "the main program";
        }
        if (found == nullptr && !fixup.weakImport)
            refuse("it imports " + fixup.symbol + " from " + from + ", which this loader cannot provide");
        return found;
    }

    void applyFixups() {
        // Unsigned arithmetic wraps, so this also works when the mapping lies below the base. With
        // base 0x100000000 and memory at 0x7f0000000000 the slide is 0x7eff00000000, and target
        // 0x100001000 becomes 0x7f0000001000.
        const std::uint64_t slide = reinterpret_cast<std::uint64_t>(image_.memory) - layout_.base;
        for (const macho::Fixup& fixup : layout_.fixups) {
            std::uint64_t value;
            if (fixup.bind) {
                // A negative addend works through the same wrapping: -8 lands eight bytes before
                // the symbol. For a missing weak import the slot holds just the addend.
                value = reinterpret_cast<std::uint64_t>(resolve(fixup)) + static_cast<std::uint64_t>(fixup.addend);
            } else {
                value = fixup.target + slide;
            }
            // memcpy, because a slot need not be aligned to eight bytes.
            std::memcpy(at(fixup.address), &value, sizeof value);
        }
    }

    void protect() {
        for (const macho::Segment& segment : layout_.segments) {
            // Rounds up to whole pages: a vmSize of 5000 gives 8192, while 4096 stays 4096.
            const std::uint64_t length = (segment.vmSize + kPageSize - 1) / kPageSize * kPageSize;
            int protection = PROT_NONE;
            // Bits 1, 2 and 4 are read, write and execute, so 5 becomes readable and executable; 0
            // leaves the segment without access.
            if (segment.protection & 1) protection |= PROT_READ;
            if (segment.protection & 2) protection |= PROT_WRITE;
            if (segment.protection & 4) protection |= PROT_EXEC;
            if (mprotect(at(segment.vmAddress), length, protection) != 0)
                refuse("segment " + segment.name + " cannot be given its protection");
        }
    }

    // Takes an address in this process, not one from the file. Subtracting start after the
    // comparison avoids the overflow that start + vmSize could bring.
    bool inCode(std::uint64_t address) const {
        for (const macho::Segment& segment : layout_.segments) {
            const std::uint64_t start = reinterpret_cast<std::uint64_t>(at(segment.vmAddress));
            if ((segment.protection & 4) && address >= start && address - start < segment.vmSize) return true;
        }
        return false;
    }

    // The FDEs of __eh_frame, so exceptions thrown inside the image unwind
    // under the system's unwinder.
    void registerFrames() {
        const macho::Section* frames = macho::findSection(layout_, "__TEXT", "__eh_frame");
        // An image without the section is accepted; it just registers nothing.
        if (frames == nullptr) return;
        const std::uint8_t* begin = at(frames->address);
        std::uint64_t offset = 0;
        // Each record starts with a four-byte length that does not count itself: length 20 at
        // offset 0 puts the next record at 24.
        while (offset + 4 <= frames->size) {
            std::uint32_t length;
            std::memcpy(&length, begin + offset, 4);
            // A zero length marks the end of the section's records.
            if (length == 0) break;
            // 0xFFFFFFFF would announce a 64-bit length, which is not handled here, and less than
            // 4 leaves no room for the id read next. The loop condition keeps the subtraction from
            // going below zero.
            if (length == 0xFFFFFFFF || length < 4 || length > frames->size - offset - 4)
                refuse("its __eh_frame holds a record that runs past the section");
            std::uint32_t cieId;
            std::memcpy(&cieId, begin + offset + 4, 4);
            // An id of zero marks a CIE, which is skipped; an FDE leads to its CIE through this
            // same field.
            if (cieId != 0) image_.frameTable.push_back(begin + offset);
            offset += 4 + std::uint64_t{length};
        }
        if (image_.frameTable.empty()) return;
        image_.frameTable.push_back(nullptr);
        // Has to follow the last push_back, which could move the buffer.
        __register_frame_table(image_.frameTable.data());
    }

    // Collects the functions of both section forms in section order, as addresses in this process:
    // eight-byte pointers, already rebased by applyFixups, and four-byte offsets from the image's
    // start. All are checked before the caller gets any, so one bad entry stops the whole list
    // from being called.
    std::vector<std::uint64_t> functionPointers(std::uint32_t pointerType, std::uint32_t offsetType) const {
        std::vector<std::uint64_t> functions;
        for (const macho::Section& section : layout_.sections) {
            if (section.type == pointerType) {
                for (std::uint64_t i = 0; i + 8 <= section.size; i += 8) {
                    std::uint64_t pointer;
                    std::memcpy(&pointer, at(section.address + i), 8);
                    functions.push_back(pointer);
                }
            } else if (section.type == offsetType) {
                for (std::uint64_t i = 0; i + 4 <= section.size; i += 4) {
                    std::uint32_t offset;
                    std::memcpy(&offset, at(section.address + i), 4);
                    functions.push_back(reinterpret_cast<std::uint64_t>(image_.memory) + offset);
                }
            }
        }
        for (std::uint64_t function : functions) {
            if (!inCode(function)) refuse("an initialiser or terminator points outside the image's code");
        }
        return functions;
    }

    void collectTerminators() {
        // Terminators are read in pointer form only. The second argument lies outside the one-byte
        // range of Mach-O section types, so the offset branch stays idle.
        for (std::uint64_t function : functionPointers(macho::kModTermFuncPointers, 0xFFFFFFFF))
            image_.terminators.push_back(reinterpret_cast<void (*)()>(function));
    }

    void runInitialisers() {
        // macOS passes argc, argv, envp, apple and the program's variables;
        // the image's own initialisers ignore them.
        using Initialiser = void (*)(int, const char**, const char**, const char**, const void*);
        // A single null serves as an empty argv, envp and apple list. It is static, so the pointer
        // stays valid if image code keeps it.
        static const char* empty[] = {nullptr};
        for (std::uint64_t function : functionPointers(macho::kModInitFuncPointers, macho::kInitFuncOffsets))
            reinterpret_cast<Initialiser>(function)(0, empty, empty, empty, nullptr);
    }

    MachOImage& image_;
    const macho::Image& layout_;
};

// The shared end of a failed open and of a close. The registered frames lie in the mapping, so
// they are withdrawn before munmap; the image goes last because it holds the frame table and the
// span.
void release(MachOImage* image) {
    {
        const std::lock_guard<std::mutex> lock(gOpenImagesMutex);
        // Does nothing for an image that was refused before it was listed.
        gOpenImages.erase(std::remove(gOpenImages.begin(), gOpenImages.end(), image), gOpenImages.end());
    }
    if (!image->frameTable.empty()) __deregister_frame(image->frameTable.data());
    if (image->memory) munmap(image->memory, image->layout.span);
    delete image;
}

void writeError(char* error, std::size_t errorSize, const std::string& text) {
    if (error == nullptr || errorSize == 0) return;
    // Cuts the text to fit and terminates it: with errorSize 8, seven characters remain. The text
    // goes in as an argument because a path may contain percent signs.
    std::snprintf(error, errorSize, "%s", text.c_str());
}

}  // namespace

extern "C" MachOImage* machoOpen(const char* path, char* error, size_t errorSize) {
    // Cleared first, so that a successful open leaves an empty message.
    writeError(error, errorSize, "");
    if (path == nullptr) {
        writeError(error, errorSize, "Cannot load a Mach-O image without a path.");
        return nullptr;
    }
    auto* image = new MachOImage;
    try {
        const std::string file = isDirectory(path) ? bundleExecutable(path) : std::string(path);
        std::vector<std::uint8_t> bytes = readFile(file);
        std::string reason;
        // A universal file: its x86-64 slice is the image, and the slice's
        // offsets are counted from its own start.
        if (macho::isUniversalFile(bytes.data(), bytes.size())) {
            std::uint64_t offset = 0;
            std::uint64_t length = 0;
            if (!macho::findX86_64Slice(bytes.data(), bytes.size(), offset, length, reason)) refuse(reason);
            // The copy is complete before the assignment replaces the bytes it reads from.
            // findX86_64Slice has checked that offset + length stays within the file.
            bytes = std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                              bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
        }
        if (!macho::parseImage(bytes.data(), bytes.size(), image->layout, reason)) refuse(reason);
        std::vector<std::string> names;
        if (!macho::listExports(image->layout, names)) refuse("its export trie is damaged");
        for (const std::string& name : names) {
            // Drops one underscore only: _process becomes process, and __Z3foov becomes _Z3foov.
            image->exports.push_back(name.empty() || name[0] != '_' ? name : name.substr(1));
        }
        // Needs the same bytes that were parsed, since the layout's file offsets refer to them.
        // The segments are copied, so the buffer may go afterwards.
        Loader(*image).load(bytes);
        return image;
    } catch (const macho::Refusal& failure) {
        writeError(error, errorSize, std::string("Cannot load ") + path + ": " + failure.reason() + ".");
    } catch (const std::bad_alloc&) {
        writeError(error, errorSize, std::string("Cannot load ") + path + ": out of memory.");
    }
    release(image);
    return nullptr;
}

// The result points into the mapping and is valid until machoClose.
extern "C" void* machoSymbol(MachOImage* image, const char* name) {
    if (image == nullptr || name == nullptr) return nullptr;
    std::uint64_t offset;
    if (!macho::findExport(image->layout, std::string("_") + name, offset)) return nullptr;
    return image->memory + offset;
}

extern "C" size_t machoExportCount(MachOImage* image) { return image != nullptr ? image->exports.size() : 0; }
// The string belongs to the image and goes with it.
extern "C" const char* machoExportName(MachOImage* image, size_t index) {
    return image != nullptr && index < image->exports.size() ? image->exports[index].c_str() : nullptr;
}
extern "C" size_t machoLibraryCount(MachOImage* image) { return image != nullptr ? image->layout.libraries.size() : 0; }
extern "C" const char* machoLibraryName(MachOImage* image, size_t index) {
    return image != nullptr && index < image->layout.libraries.size() ? image->layout.libraries[index].c_str()
                                                                       : nullptr;
}

// Handlers and terminators are code inside the mapping, so they run before release() unmaps it.
extern "C" void machoClose(MachOImage* image) {
    if (image == nullptr) return;
    // The statics' destructors first, newest first, then the terminators.
    for (auto handler = image->exitHandlers.rbegin(); handler != image->exitHandlers.rend(); ++handler)
        handler->first(handler->second);
    for (auto terminator = image->terminators.rbegin(); terminator != image->terminators.rend(); ++terminator)
        (*terminator)();
    release(image);
}

extern "C" void machoSetRand(MachORandBehaviour behaviour) { macho::setRandBehaviour(behaviour); }

// A quick test by shape, without parsing: a directory needs a Contents/MacOS entry, a file one of
// four magic numbers. A universal file passes whichever processors it holds, so machoOpen may
// still refuse it.
extern "C" int machoIsImagePath(const char* path) {
    if (path == nullptr) return 0;
    if (isDirectory(path)) {
        struct stat status;
        return stat((std::string(path) + "/Contents/MacOS").c_str(), &status) == 0;
    }
    std::ifstream file(path, std::ios::binary);
    std::uint32_t magic = 0;
    file.read(reinterpret_cast<char*>(&magic), sizeof magic);
    // A file shorter than four bytes fails the read, which makes the stream false.
    return file && (magic == macho::kMagic64 || magic == macho::kMagic64Swapped || magic == macho::kFatMagic ||
                    magic == macho::kFatMagic64);
}
