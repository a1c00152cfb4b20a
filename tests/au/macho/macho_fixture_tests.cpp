// The loader on a small bundle of its own, linked with fixup opcodes and
// with chained fixups: rebased pointers, a bound import, an initialiser and
// a terminator.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "darwin_libsystem.h"
#include "darwin_rune_locale.h"
#include "macho_loader.h"

namespace {

class LoaderFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(LoaderFixture, FixupsImportsAndInitialisersAreApplied) {
    char error[512];
    MachOImage* image = machoOpen(GetParam(), error, sizeof error);
    ASSERT_NE(image, nullptr) << error;
    auto nameLength = reinterpret_cast<int (*)(int)>(machoSymbol(image, "fixtureNameLength"));
    auto length = reinterpret_cast<int (*)(const char*)>(machoSymbol(image, "fixtureLength"));
    auto initialised = reinterpret_cast<int (*)()>(machoSymbol(image, "fixtureInitialised"));
    ASSERT_TRUE(nameLength && length && initialised);
    // Pointers to the image's own strings, rebased.
    EXPECT_EQ(nameLength(0), 3);
    EXPECT_EQ(nameLength(1), 5);
    EXPECT_EQ(nameLength(2), 9);
    // strlen from libSystem, bound.
    EXPECT_EQ(length("abcd"), 4);
    EXPECT_EQ(initialised(), 42);
    auto tellClose = reinterpret_cast<void (*)(int*)>(machoSymbol(image, "fixtureTellClose"));
    ASSERT_NE(tellClose, nullptr);
    int closed = 0;
    tellClose(&closed);
    EXPECT_EQ(closed, 0);
    machoClose(image);
    EXPECT_EQ(closed, 7) << "the terminator did not run at close";
}

INSTANTIATE_TEST_SUITE_P(Linked, LoaderFixture,
                         ::testing::Values(TAVELMORINE_FIXTURE_OPCODES, TAVELMORINE_FIXTURE_CHAINED),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return param.index == 0 ? "opcodes" : "chained";
                         });

}  // namespace

// Every libSystem symbol the bundles may import (the checked-in lists the
// link and the bundle checks use: the Audio Unit's and the CLAP's) has a
// binding here.
TEST(MachOLibSystem, ProvidesEveryListedImport) {
    for (const char* path : {TAVELMORINE_IMPORT_LIST, TAVELMORINE_CLAP_IMPORT_LIST}) {
        SCOPED_TRACE(path);
        std::ifstream list(path);
        ASSERT_TRUE(list) << path;
        std::string line;
        std::string library;
        int checked = 0;
        while (std::getline(list, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("library ", 0) == 0) {
                library = line.substr(8);
            } else if (library == "/usr/lib/libSystem.B.dylib") {
                EXPECT_NE(macho::libSystemSymbol(line), nullptr) << line;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
    EXPECT_EQ(macho::libSystemSymbol("_system"), nullptr) << "only what was written for the image is bound";
}

// In a process of its own: macOS's rand before anything has drawn from it.
TEST(MachORandFreshProcess, MacOSSequenceByDefaultAndTheCLibrarysOnRequest) {
    auto imageRand = reinterpret_cast<int (*)()>(macho::libSystemSymbol("_rand"));
    ASSERT_NE(imageRand, nullptr);
    EXPECT_EQ(imageRand(), 16807);
    EXPECT_EQ(imageRand(), 282475249);
    EXPECT_EQ(imageRand(), 1622650073);
    machoSetRand(kMachORandGlibc);
    std::srand(5);
    const int first = std::rand(), second = std::rand();
    std::srand(5);
    EXPECT_EQ(imageRand(), first);
    EXPECT_EQ(imageRand(), second);
    machoSetRand(kMachORandMacOS);
    EXPECT_EQ(imageRand(), 984943658) << "macOS's sequence goes on where it stopped";
}

// The C locale's table that macOS's ctype functions read, against the C
// library's own classification of every ASCII character.
// Where macOS's headers read the table's fields.
static_assert(offsetof(macho::DarwinRuneLocale, invalidRune) == 56);
static_assert(offsetof(macho::DarwinRuneLocale, runeType) == 60);
static_assert(offsetof(macho::DarwinRuneLocale, mapLower) == 1084);
static_assert(offsetof(macho::DarwinRuneLocale, mapUpper) == 2108);

TEST(MachOLibSystem, CharacterTableClassifiesAsTheCLocale) {
    const auto* locale = static_cast<const macho::DarwinRuneLocale*>(macho::libSystemSymbol("__DefaultRuneLocale"));
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(std::string(locale->magic, 8), "RuneMagA");
    struct Class {
        std::uint32_t mask;
        int (*test)(int);
        const char* name;
    };
    const Class classes[] = {{0x100, isalpha, "alpha"},   {0x200, iscntrl, "cntrl"},  {0x400, isdigit, "digit"},
                             {0x800, isgraph, "graph"},   {0x1000, islower, "lower"}, {0x2000, ispunct, "punct"},
                             {0x4000, isspace, "space"},  {0x8000, isupper, "upper"}, {0x10000, isxdigit, "xdigit"},
                             {0x20000, isblank, "blank"}, {0x40000, isprint, "print"}};
    for (int c = 0; c < 128; ++c) {
        for (const Class& kind : classes)
            EXPECT_EQ((locale->runeType[c] & kind.mask) != 0, kind.test(c) != 0) << kind.name << " " << c;
        EXPECT_EQ(locale->mapLower[c], std::tolower(c)) << c;
        EXPECT_EQ(locale->mapUpper[c], std::toupper(c)) << c;
    }
    EXPECT_EQ(locale->runeType['7'] & 0xFF, 7u) << "digits carry their value";
    EXPECT_EQ(locale->runeType['b'] & 0xFF, 11u);
}
