// claphost, the program: its render gives the bits of the signal core from
// a fresh process's first draws (Linux here, Windows under Wine), and its
// checks pass on every build of the plug-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_render_check.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The first two draws of a fresh process's rand on glibc, of a fresh
// thread's on msvcrt, and of a fresh process's on macOS (16807, 282475249).
Seeds linuxFirstDraws() { return seedsAfterSrand(1); }
constexpr Seeds kWindowsFirstDraws{0u - 41u, 0u - 18467u};
constexpr Seeds kMacOSFirstDraws{0u - 16807u, 0u - 282475249u};

// Runs a check: it must succeed, and its summary, the end of a line, must
// count no failure. The output, for what a test looks for besides.
std::string expectEveryCasePasses(const std::vector<std::string>& command) {
    const CommandResult result = runCommand(command);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::size_t summary = result.output.find(" passed, 0 failed");
    EXPECT_NE(summary, std::string::npos) << result.output;
    if (summary != std::string::npos) {
        const std::string after = result.output.substr(summary + std::strlen(" passed, 0 failed"));
        EXPECT_TRUE(after.starts_with("\n") || after.starts_with("\r\n")) << result.output;
    }
    return result.output;
}

TEST(ClaphostRender, LinuxBuildGivesTheCoresBitsFromTheFirstDraws) {
    expectRenderEqualsCore({CLAPHOST_PATH}, TAVELMORINE_CLAP_PATH, false, linuxFirstDraws());
}

TEST(ClaphostCheck, EveryCasePassesOnTheLinuxBuild) {
    const std::string output = expectEveryCasePasses({CLAPHOST_PATH, "check", TAVELMORINE_CLAP_PATH});
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
}

TEST(ClaphostInfo, DescribesThePlugin) {
    const CommandResult result = runCommand({CLAPHOST_PATH, "info", TAVELMORINE_CLAP_PATH});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"id          com.quennibolt.tavelmorine\n", "name        Tavelmorine\n",
                             "features    audio-effect distortion stereo\n",
                             "parameter   0 \"Asym\" 0 to 1, default 0.5 (0.500), automatable\n",
                             "latency     0 frames\n", "tail        0 frames\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
}

TEST(ClaphostErrors, AFileThatIsNoClapPluginIsNamed) {
    const CommandResult missing = runCommand({CLAPHOST_PATH, "info", "/nonexistent/Plugin.clap"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Plug-in file not found: /nonexistent/Plugin.clap"), std::string::npos)
        << missing.output;
    const CommandResult wrong = runCommand({CLAPHOST_PATH, "info", NO_ENTRY_LIBRARY_PATH});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("exports no clap_entry"), std::string::npos) << wrong.output;
}

// The macOS bundle, its x86-64 slice run through the Mach-O loader.
TEST(ClaphostMacOS, MacBuildGivesTheCoresBitsFromMacOSFirstDraws) {
    expectRenderEqualsCore({CLAPHOST_PATH}, TAVELMORINE_CLAP_MACOS_PATH, false, kMacOSFirstDraws);
}

TEST(ClaphostMacOS, EveryCasePassesOnTheMacBuild) {
    const std::string output = expectEveryCasePasses({CLAPHOST_PATH, "check", TAVELMORINE_CLAP_MACOS_PATH});
    EXPECT_NE(output.find("Mach-O x86-64 exports [clap_entry]"), std::string::npos) << output;
}

TEST(ClaphostMacOS, DescribesTheMacBuildAsTheLinuxOne) {
    const CommandResult mac = runCommand({CLAPHOST_PATH, "info", TAVELMORINE_CLAP_MACOS_PATH});
    const CommandResult linux = runCommand({CLAPHOST_PATH, "info", TAVELMORINE_CLAP_PATH});
    ASSERT_EQ(mac.exitCode, 0) << mac.output;
    ASSERT_EQ(linux.exitCode, 0) << linux.output;
    // Everything after the first line, which names the file.
    const auto afterPath = [](const std::string& text) { return text.substr(text.find('\n')); };
    EXPECT_EQ(afterPath(mac.output), afterPath(linux.output));
}

// Under Wine: the Windows build of the host and the plug-in.
std::string wine() {
    const char* program = std::getenv("TAVELMORINE_WINE");
    return program != nullptr ? program : "wine";
}

TEST(ClaphostWine, WindowsBuildGivesTheCoresBitsFromAFreshThreadsDraws) {
    const fs::path dir = TAVELMORINE_WIN64_DIR;
    expectRenderEqualsCore({wine(), (dir / "tools/claphost/claphost.exe").string()},
                           winePath(dir / "clap/Tavelmorine.clap"), true, kWindowsFirstDraws);
}

TEST(ClaphostWine, EveryCasePassesOnTheWindowsBuild) {
    const fs::path dir = TAVELMORINE_WIN64_DIR;
    const std::string output = expectEveryCasePasses(
        {wine(), (dir / "tools/claphost/claphost.exe").string(), "check", winePath(dir / "clap/Tavelmorine.clap")});
    EXPECT_NE(output.find("PE32+ exports [clap_entry]"), std::string::npos) << output;
}

}  // namespace
}  // namespace tavelmorine::test
