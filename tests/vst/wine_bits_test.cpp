// The Windows hosts under Wine run each DLL over the same input and
// automation: Win64 and Win32 give the same bits, in both precisions, and
// equal the core run here with the seeds of a fresh Windows thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "fresh_process_seeds.h"
#include "reference.h"
#include "run_command.h"
#include "stereo_signal_files.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The 3000 frames used below make exactly 12 blocks of this size.
constexpr std::int32_t kBlock = 250;

fs::path scratch(const std::string& name) {
    // The process id keeps test processes that run at the same time from sharing files.
    return fs::path(::testing::TempDir()) / ("wine_" + std::to_string(getpid()) + "_" + name);
}

// Runs one Windows host over the raw input file and returns what it wrote. The bits and precision
// are part of the output name, so the runs of one process do not overwrite each other. The host's
// own path stays in Unix form for wine to start, while the paths the host opens itself go through
// winePath.
template <typename Sample>
StereoSignal<Sample> runUnderWine(const fs::path& host, const fs::path& dll, const char* bits,
                                           const fs::path& input, const char* precision) {
    const char* wine = std::getenv("TAVELMORINE_WINE");
    EXPECT_TRUE(wine != nullptr && *wine) << "TAVELMORINE_WINE is not set; run through ctest";
    EXPECT_TRUE(fs::exists(host) && fs::exists(dll))
        << host << " or " << dll << " is missing: build the win64 and win32 presets before the tests";
    const fs::path output = scratch(std::string("out") + bits + "_" + precision + ".raw");
    // EXPECT above does not stop the run, so an unset variable falls back to "wine" here; a string
    // must not be built from a null pointer.
    std::vector<std::string> command{wine ? wine : "wine", host.string(), "process", winePath(dll), winePath(input),
                                     winePath(output), "--precision", precision, "--block", std::to_string(kBlock)};
    for (const auto& change : kAutomation) {
        char value[64];
        // Spelled as block:value. Nine significant digits bring a float back exactly: 0.1f at
        // block 2 becomes "2:0.100000001".
        std::snprintf(value, sizeof value, "%lld:%.9g", static_cast<long long>(change.block), change.value);
        command.insert(command.end(), {"--automate", value});
    }
    const CommandResult result = runCommand(command);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // An empty signal makes the caller's frame count check stop the test.
    if (result.exitCode != 0) return {};
    return readStereoFile<StereoSignal<Sample>>(output.string());
}

template <typename Sample>
void windowsBuildsEqualTheCore(const char* precision) {
    const auto input = testSignal<Sample>(3000);
    const fs::path inputPath = scratch(std::string("in_") + precision + ".raw");
    writeStereoFile(inputPath.string(), input);
    const auto win64 = runUnderWine<Sample>(VSTHOST64_PATH, TAVELMORINE_DLL64_PATH, "64", inputPath, precision);
    const auto win32 = runUnderWine<Sample>(VSTHOST32_PATH, TAVELMORINE_DLL32_PATH, "32", inputPath, precision);
    // Same input, block size and automation as the two hosts got, but computed in this process.
    const auto core = runCore(input, kBlock, kAutomation, kWindowsFreshThreadSeeds);
    // The lengths are settled first, so that the comparisons below look at signals of equal size.
    ASSERT_EQ(win64.frames(), input.frames());
    ASSERT_EQ(win32.frames(), input.frames());
    EXPECT_EQ(firstDifference(win64, win32), -1) << "Win64 and Win32 differ";
    EXPECT_EQ(firstDifference(core, win64), -1) << "Win64 differs from the core";
    EXPECT_EQ(firstDifference(core, win32), -1) << "Win32 differs from the core";
}

// The template type and the string must agree: the files are written and read as Sample, while the
// host learns the precision from the string.
TEST(WindowsBuilds, SameBitsAsEachOtherAndTheCore32) { windowsBuildsEqualTheCore<float>("32"); }
TEST(WindowsBuilds, SameBitsAsEachOtherAndTheCore64) { windowsBuildsEqualTheCore<double>("64"); }

}  // namespace
}  // namespace tavelmorine::test
