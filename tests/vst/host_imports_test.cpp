// The Windows host programs run on a bare Windows as they are: their import
// tables, read with the checker's own reader, name KERNEL32 and system DLLs
// only. (The plug-ins' tables are the checker's exports case.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary_tables.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

class WindowsHostImports : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowsHostImports, KernelAndSystemDllsOnly) {
    const fs::path file = GetParam();
    // CI builds the Windows presets first: a missing file is a failure.
    ASSERT_TRUE(fs::exists(file)) << file << " is missing: build the win64 and win32 presets before the tests";
    const check_support::BinaryTables tables = check_support::readBinaryTables(file.string());
    EXPECT_EQ(tables.format.rfind("PE", 0), 0u) << tables.format;
    bool kernel = false;
    for (const std::string& library : tables.libraries) {
        kernel = kernel || check_support::isKernel32(library);
        EXPECT_TRUE(check_support::isWindowsSystemLibrary(library)) << file << " imports " << library;
    }
    EXPECT_TRUE(kernel) << file << " shows no KERNEL32 import";
}

INSTANTIATE_TEST_SUITE_P(BuiltPrograms, WindowsHostImports, ::testing::Values(VSTHOST64_PATH, VSTHOST32_PATH),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return fs::path(param.param).stem().string();
                         });

}  // namespace
}  // namespace tavelmorine::test
