// "vsthost render" and "vsthost info" on the Linux build: real WAV files
// through the plug-in equal the core with glibc's seeds, and what goes wrong
// is told by file and reason with nothing left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "fresh_process_seeds.h"
#include "render_through_host.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The host runs natively here, so a path is passed to it just as the test spells it.
HostProgram linuxHost() {
    return {{VSTHOST_PATH}, [](const fs::path& path) { return path.string(); }, TAVELMORINE_SO_PATH};
}

class LinuxRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(LinuxRender, EqualsTheCoreWithAFreshProcessSeeds) {
    TempDirectory directory;
    expectRenderEqualsCore(linuxHost(), GetParam(), freshLinuxProcessSeeds(), directory.path());
}

INSTANTIATE_TEST_SUITE_P(Files, LinuxRender, ::testing::ValuesIn(kRenderCases),
                         [](const ::testing::TestParamInfo<RenderCase>& param) { return std::string(param.param.name); });

// One failing command line. The test puts the directory in front of input, and in front of output
// unless that starts with "./". The message is searched for as a substring, so a row may give the
// full text or only its tail.
struct UserError {
    const char* what;
    std::string plugin;  // empty: the Linux build
    std::string input;   // a name in the directory
    std::string output;
    std::string message;  // after "vsthost: error: " and the directory
};

TEST(RenderCommandErrors, NameTheFileAndTheReasonAndLeaveNothingBehind) {
    TempDirectory directory;
    // The values are interleaved, so 2000 of them in two channels make 1000 frames.
    writeAudio(directory.file("in.wav"), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<float>(2000, 0.25f));
    writeAudio(directory.file("surround.wav"), 6, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
               std::vector<float>(600, 0.1f));
    writeText(directory.file("notes.wav"), "these are not samples\n");
    // A file that exists but holds plain text separates "cannot be loaded" from "no such plug-in
    // file".
    writeText(directory.file("text.so"), "not a library\n");
    const std::string dir = directory.path().string() + "/";
    const UserError cases[] = {
        {"missing input", "", "absent.wav", "out.wav", dir + "absent.wav: no such audio file"},
        {"unreadable format", "", "notes.wav", "out.wav", dir + "notes.wav: not an audio file this tool can read"},
        {"more than two channels", "", "surround.wav", "out.wav", dir + "surround.wav: has 6 channels"},
        {"output is the input", "", "in.wav", "in.wav", dir + "in.wav: is the same file as the input"},
        {"output is the input by another name", "", "in.wav", "./in.wav", "in.wav: is the same file as the input"},
        {"missing plug-in", dir + "absent.so", "in.wav", "out.wav", dir + "absent.so: no such plug-in file"},
        {"plug-in that is not a library", dir + "text.so", "in.wav", "out.wav",
         dir + "text.so is not a VST 2.4 plug-in: it cannot be loaded as a library"},
        {"library without an entry point", NO_ENTRY_LIBRARY_PATH, "in.wav", "out.wav",
         "is not a VST 2.4 plug-in: it has no entry point"},
        {"plug-in given as the input", dir + "in.wav", "in.wav", "out.wav",
         dir + "in.wav is not a VST 2.4 plug-in"},
    };
    // Both snapshots are taken after the fixtures are written and before the first case. Every
    // case is compared with the same snapshot, so a file left by one case also fails those after
    // it.
    const std::string original = fileBytes(directory.file("in.wav"));
    const std::vector<std::string> before = directory.names();
    for (const UserError& c : cases) {
        const std::string plugin = c.plugin.empty() ? TAVELMORINE_SO_PATH : c.plugin;
        // rfind with position 0 is a starts-with test. "./in.wav" stays relative while "out.wav"
        // becomes an absolute path. In the command below, sh takes the first word after the script
        // as $0, here the directory to enter, and the rest as "$@"; exec then puts the host in the
        // shell's place, so its exit code is the one seen.
        const std::string output = c.output.rfind("./", 0) == 0 ? c.output : dir + c.output;
        // "./in.wav" is spelled relative to the directory the host runs in.
        const CommandResult result =
            runCommand({"sh", "-c", "cd \"$0\" && exec \"$@\"", directory.path().string(), VSTHOST_PATH, "render",
                        plugin, dir + c.input, output, "--asym", "0.7"});
        EXPECT_EQ(result.exitCode, 1) << c.what << ": " << result.output;
        // Position 0 demands that nothing is printed ahead of the error prefix.
        EXPECT_EQ(result.output.find("vsthost: error: "), 0u) << c.what << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << ": " << result.output;
        EXPECT_EQ(directory.names(), before) << c.what << " left a file behind";
        // This matters most for the rows whose output is the input: a host that opened the output
        // before comparing the two would already have emptied the file.
        EXPECT_EQ(fileBytes(directory.file("in.wav")), original) << c.what << " changed the input";
    }
}

TEST(RenderCommandErrors, BadCommandLineExitsWithTwoAndPointsToHelp) {
    // The output argument is left out. The code 2 tells this apart from the errors above, which
    // exit with 1, so a complaint about the absent in.wav would not pass.
    const CommandResult result = runCommand({VSTHOST_PATH, "render", TAVELMORINE_SO_PATH, "in.wav"});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("run 'vsthost render --help'"), std::string::npos) << result.output;
}

TEST(InfoCommand, LinuxBuildTellsItsIdentity) {
    const CommandResult result = runCommand({VSTHOST_PATH, "info", TAVELMORINE_SO_PATH});
    // Without a successful run the text holds no facts, and going on would only add a failure for
    // each of them.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectEffectInfo(result.output);
}

TEST(InfoCommand, NotAPluginIsSaidInWords) {
    // This file loads as a library but has no plug-in entry point, so the message has to name the
    // two symbols that were looked for.
    const CommandResult result = runCommand({VSTHOST_PATH, "info", NO_ENTRY_LIBRARY_PATH});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("vsthost info: "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("neither VSTPluginMain nor main"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tavelmorine::test
