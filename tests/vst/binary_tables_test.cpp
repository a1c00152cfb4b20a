// Export and import tables read from the built plug-in files: exactly the
// two entry names, at one address, and for the DLLs no import beyond the
// DLLs every Windows has.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <cstdio>
#include <set>
#include <sstream>

#include "run_command.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The set folds repeated imports into one entry. Addresses stay as the text objdump printed, so
// comparing two of them is plain string equality.
struct PeTables {
    std::set<std::string> importedDlls;             // lower case
    std::map<std::string, std::string> exportRvas;  // name -> address
};

// One pass over the text of objdump -p. Addresses and names stand in two separate tables, so each
// fills a map keyed by the row's bracketed index, and the two are joined after the loop.
PeTables readPeTables(const std::string& objdump, const fs::path& file) {
    const CommandResult dump = runCommand({objdump, "-p", file.string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    PeTables tables;
    std::map<int, std::string> rvaByIndex;
    std::map<int, std::string> nameByIndex;
    bool inNameTable = false;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        int index = 0;
        char word[256] = {};
        const auto dllAt = line.find("DLL Name: ");
        if (dllAt != std::string::npos) {
            // 10 is the length of "DLL Name: ", so the rest of the line is the name.
            std::string name = line.substr(dllAt + 10);
            // isSystemDll compares with lower-case literals. The lambda takes an unsigned char
            // because tolower is undefined for negative values.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            tables.importedDlls.insert(name);
        } else if (line.find("Export RVA") != std::string::npos &&
                   std::sscanf(line.c_str(), " [ %d ] +base[ %*d ] %255s", &index, word) == 2) {
            // sscanf does not count the skipped %*d, so 2 means index and address were both read:
            // "[ 0] +base[ 1] 1a2b Export RVA" stores "1a2b" under 0.
            rvaByIndex[index] = word;
        } else if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            // Name rows carry no marker of their own, and their loose pattern also fits other
            // bracketed rows, so it is tried only after this heading.
            inNameTable = true;
        } else if (inNameTable && std::sscanf(line.c_str(), " [ %d ] %255s", &index, word) == 2) {
            nameByIndex[index] = word;
        } else if (inNameTable && line.find_first_not_of(" \t\r") != std::string::npos) {
            // The first non-blank line of another shape ends the table; blank lines do not.
            inNameTable = false;
        }
    }
    // A name without an address row gets an empty string here, which the test rejects for main.
    for (const auto& [index, name] : nameByIndex) tables.exportRvas[name] = rvaByIndex[index];
    return tables;
}

bool isSystemDll(const std::string& name) {
    // Expects a lower-case name. rfind with position 0 matches a prefix only.
    return name == "kernel32.dll" || name == "msvcrt.dll" || name == "ucrtbase.dll" ||
           name.rfind("api-ms-win-crt-", 0) == 0;
}

struct WindowsFile {
    const char* buildDir;
    const char* relativePath;
    const char* objdump;
    bool isPlugin;
};

void PrintTo(const WindowsFile& file, std::ostream* stream) { *stream << file.relativePath; }

class WindowsTablesTest : public ::testing::TestWithParam<WindowsFile> {};

TEST_P(WindowsTablesTest, ImportsOnlySystemDllsAndExportsTheEntryTwice) {
    const WindowsFile& w = GetParam();
    const fs::path file = fs::path(w.buildDir) / w.relativePath;
    // CI builds the Windows presets first: a missing file is a failure.
    ASSERT_TRUE(fs::exists(file)) << file << " is missing: build the win64 and win32 presets before the tests";
    const PeTables tables = readPeTables(w.objdump, file);
    // Without this an empty import set would pass the loop below.
    EXPECT_TRUE(tables.importedDlls.count("kernel32.dll"));
    for (const std::string& dll : tables.importedDlls) EXPECT_TRUE(isSystemDll(dll)) << file << " imports " << dll;
    if (w.isPlugin) {
        std::set<std::string> names;
        for (const auto& entry : tables.exportRvas) names.insert(entry.first);
        EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
        // Stops the test here, because at() throws on a missing key.
        ASSERT_TRUE(tables.exportRvas.count("VSTPluginMain") && tables.exportRvas.count("main"));
        EXPECT_EQ(tables.exportRvas.at("VSTPluginMain"), tables.exportRvas.at("main"));
        // Two empty addresses would also compare equal.
        EXPECT_NE(tables.exportRvas.at("main"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    BuiltFiles, WindowsTablesTest,
    ::testing::Values(WindowsFile{TAVELMORINE_WIN64_DIR, "vst/Tavelmorine64.dll", "x86_64-w64-mingw32-objdump", true},
                      WindowsFile{TAVELMORINE_WIN32_DIR, "vst/Tavelmorine32.dll", "i686-w64-mingw32-objdump", true},
                      WindowsFile{TAVELMORINE_WIN64_DIR, "tools/vsthost/vsthost64.exe", "x86_64-w64-mingw32-objdump",
                                  false},
                      WindowsFile{TAVELMORINE_WIN32_DIR, "tools/vsthost/vsthost32.exe", "i686-w64-mingw32-objdump",
                                  false}),
    [](const ::testing::TestParamInfo<WindowsFile>& param) {
        // GoogleTest allows only letters, digits and underscores in these names:
        // "Tavelmorine64.dll" becomes "Tavelmorine64_dll".
        std::string name = fs::path(param.param.relativePath).filename().string();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(LinuxPluginTables, ExportsExactlyTheEntryUnderBothNamesAtOneAddress) {
    const CommandResult symbols = runCommand({"nm", "-D", "--defined-only", TAVELMORINE_SO_PATH});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.output;
    std::map<std::string, std::string> addressByName;
    std::istringstream lines(symbols.output);
    // Reads three fields per symbol. This relies on --defined-only, since undefined symbols have
    // no address and would shift the fields.
    for (std::string address, type, name; lines >> address >> type >> name;) addressByName[name] = address;
    ASSERT_EQ(addressByName.size(), 2u) << symbols.output;
    ASSERT_TRUE(addressByName.count("VSTPluginMain") && addressByName.count("main")) << symbols.output;
    EXPECT_EQ(addressByName["VSTPluginMain"], addressByName["main"]);
}

}  // namespace
}  // namespace tavelmorine::test
