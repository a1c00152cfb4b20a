// The loader on a small bundle of its own, linked with fixup opcodes and
// with chained fixups: rebased pointers, a bound import, an initialiser.
#include <gtest/gtest.h>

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
    machoClose(image);
}

INSTANTIATE_TEST_SUITE_P(Linked, LoaderFixture,
                         ::testing::Values(TAVELMORINE_FIXTURE_OPCODES, TAVELMORINE_FIXTURE_CHAINED),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return param.index == 0 ? "opcodes" : "chained";
                         });

}  // namespace
