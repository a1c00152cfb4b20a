// The loader on a small bundle of its own, linked with fixup opcodes and
// with chained fixups: rebased pointers, a bound import, an initialiser and
// a terminator.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "darwin_libsystem.h"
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

// Every libSystem symbol the bundle may import (the checked-in list the
// link and the bundle checks use) has a binding here.
TEST(MachOLibSystem, ProvidesEveryListedImport) {
    std::ifstream list(TAVELMORINE_IMPORT_LIST);
    ASSERT_TRUE(list) << TAVELMORINE_IMPORT_LIST;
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
    EXPECT_EQ(macho::libSystemSymbol("_system"), nullptr) << "only what was written for the image is bound";
}
