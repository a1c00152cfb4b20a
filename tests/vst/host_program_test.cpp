// The vsthost program on Linux: its failures in words, and the Linux plug-in
// run through it in a fresh process equal to the core with glibc's seeds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fresh_process_seeds.h"
#include "reference.h"
#include "run_command.h"
#include "stereo_signal_files.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run at the same time from overwriting each other's
// files.
fs::path scratch(const std::string& name) {
    return fs::path(::testing::TempDir()) / ("vsthost_" + std::to_string(getpid()) + "_" + name);
}

// The arguments follow the program path on the command line. The message is only a part of the
// output to look for, and what labels a failed case.
struct FailureCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* message;
};

TEST(HostProgram, EveryFailureExitsNonZeroWithAMessage) {
    const fs::path input = scratch("in.wav");
    writeStereoFile(input.string(), testSignal<float>(64));
    const fs::path text = scratch("not_a_plugin.so");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program opens it.
    std::ofstream(text) << "just text\n";
    const fs::path output = scratch("out.wav");
    const std::string so = TAVELMORINE_SO_PATH;
    // The rows about files and options keep their other arguments valid, so the message can only
    // come from the one fault under test.
    const FailureCase cases[] = {
        {"missing plug-in", {"process", "/nonexistent/plugin.so", input, output}, "Plug-in file not found"},
        {"not a library", {"process", text, input, output}, "is not a VST 2.4 plug-in: it cannot be loaded"},
        {"no entry point", {"process", NO_ENTRY_LIBRARY_PATH, input, output}, "neither VSTPluginMain nor main"},
        {"entry returns null", {"process", so, input, output, "--host-version", "0"}, "declined to start"},
        {"missing audio", {"process", so, "/nonexistent/in.wav", output}, "/nonexistent/in.wav: no such audio file"},
        {"bad block size", {"process", so, input, output, "--block", "0"}, "--block must lie between"},
        {"bad automation", {"process", so, input, output, "--automate", "x"}, "--automate expects BLOCK:VALUE"},
        {"too few arguments", {"process", so}, "expected PLUGIN INPUT OUTPUT"},
        {"unknown command", {"frobnicate"}, "unknown command 'frobnicate'"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> command{VSTHOST_PATH};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const CommandResult result = runCommand(command);
        // EXPECT lets the remaining cases run after one has failed.
        EXPECT_NE(result.exitCode, 0) << c.what;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << ": " << result.output;
    }
}

TEST(HostProgram, SavesTheStateChunk) {
    const fs::path input = scratch("chunk_in.wav");
    writeStereoFile(input.string(), testSignal<float>(16));
    const fs::path chunk = scratch("state.chunk");
    // 1.5 lies above the 0 to 1 range that restoring clamps to, so the chunk also shows that
    // saving keeps the value as it was set.
    const CommandResult saved = runCommand({VSTHOST_PATH, "process", TAVELMORINE_SO_PATH, input.string(),
                                            scratch("chunk_out.wav").string(), "--param", "1.5", "--chunk-out",
                                            chunk.string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    std::ifstream file(chunk, std::ios::binary);
    // Stream buffer iterators skip no white space, so both the length and each byte of the file
    // are compared.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, expected::chunkFor(1.5f));
}

template <typename Sample>
void linuxPluginEqualsCore(const char* precision) {
    // Holds as long as nothing in the vsthost process calls rand before the instance takes its two
    // draws; an earlier call would shift both seeds.
    const Seeds seeds = freshLinuxProcessSeeds();

    const auto input = testSignal<Sample>(3000);
    // The precision in the name keeps the 32-bit and 64-bit runs on separate files.
    const fs::path inputPath = scratch(std::string("bits_in_") + precision + ".wav");
    const fs::path outputPath = scratch(std::string("bits_out_") + precision + ".wav");
    writeStereoFile(inputPath.string(), input);
    std::vector<std::string> command{VSTHOST_PATH, "process", TAVELMORINE_SO_PATH, inputPath.string(),
                                     outputPath.string(), "--precision", precision, "--block", "250"};
    for (const auto& change : kAutomation) {
        command.push_back("--automate");
        char value[64];
        // Nine significant digits bring a float back exactly: 0.1f is written as 0.100000001 and
        // parses to the same bits.
        std::snprintf(value, sizeof value, "%lld:%.9g", static_cast<long long>(change.block), change.value);
        command.push_back(value);
    }
    const CommandResult result = runCommand(command);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto actual = readStereoFile<StereoSignal<Sample>>(outputPath.string());
    // The block size must equal the --block argument, because automation is keyed by block number:
    // with 250 frames, block 4 starts at frame 1000.
    const auto expected = runCore(input, 250, kAutomation, seeds);
    // -1 means no difference; otherwise the failure shows where the signals part.
    EXPECT_EQ(firstDifference(expected, actual), -1);
}

TEST(HostProgram, LinuxPluginEqualsCoreWithGlibcSeeds32) { linuxPluginEqualsCore<float>("32"); }
TEST(HostProgram, LinuxPluginEqualsCoreWithGlibcSeeds64) { linuxPluginEqualsCore<double>("64"); }

}  // namespace
}  // namespace tavelmorine::test

