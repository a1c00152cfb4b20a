#pragma once

#include <cstdint>

namespace macho {

// The C locale's character table as macOS lays it out (_RuneLocale): the
// ctype functions of macOS headers index __runetype directly.
struct DarwinRuneLocale {
    char magic[8];
    char encoding[32];
    void* getRune;
    void* putRune;
    int invalidRune;
    std::uint32_t runeType[256];
    int mapLower[256];
    int mapUpper[256];
    struct Range {
        int count;
        void* ranges;
    } runeTypeExt, mapLowerExt, mapUpperExt;
    void* variable;
    int variableLength;
    int charClassCount;
    void* charClasses;
};

}  // namespace macho
