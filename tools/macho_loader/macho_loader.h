/* Loads an x86-64 Mach-O bundle or dynamic library into a Linux process:
 * maps its segments, applies its rebases and binds (opcodes or chained
 * fixups), binds framework imports to the stand-in system library and
 * libSystem imports to the C library, registers its unwind entries and runs
 * its initialisers; of a universal file, its x86-64 slice. A damaged or
 * foreign image is refused with one sentence naming the file and the
 * reason. */
#ifndef TAVELMORINE_MACHO_LOADER_H
#define TAVELMORINE_MACHO_LOADER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MachOImage MachOImage;

/* Opens an image file (of a universal file, its x86-64 slice), or a bundle
 * directory (Contents/MacOS/ and the executable its Info.plist names). Null on refusal, with the sentence in
 * error (always terminated, cut to errorSize). */
MachOImage* machoOpen(const char* path, char* error, size_t errorSize);

/* The address of an exported symbol, by its C name (without the Mach-O
 * leading underscore), or null. */
void* machoSymbol(MachOImage* image, const char* name);

/* What the running image exports (C names, sorted) and the install names
 * of the libraries it loads, by index below the count; null past it. */
size_t machoExportCount(MachOImage* image);
const char* machoExportName(MachOImage* image, size_t index);
size_t machoLibraryCount(MachOImage* image);
const char* machoLibraryName(MachOImage* image, size_t index);

/* Runs the terminators, withdraws the unwind entries and unmaps. */
void machoClose(MachOImage* image);

/* The rand that images get: macOS's own (the default), whose first draws
 * are 16807 and 282475249, or the Linux C library's. */
typedef enum MachORandBehaviour { kMachORandMacOS = 0, kMachORandGlibc = 1 } MachORandBehaviour;
void machoSetRand(MachORandBehaviour behaviour);

/* True when a path names a Mach-O image or a bundle directory. */
int machoIsImagePath(const char* path);

#ifdef __cplusplus
}
#endif

#endif
