#pragma once

// What the tests of a host program share: a working directory of its own
// for each test, and the host's render of a test signal held to the core's
// bits. Include where TEST_WORK_DIR names the tests' working directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_command.h"
#include "stereo_wav_files.h"

namespace tavelmorine::test {

// TEST_WORK_DIR/SUITE/TEST, made if missing.
inline std::filesystem::path caseDirectory() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path directory =
        std::filesystem::path(TEST_WORK_DIR) / test->test_suite_name() / test->name();
    std::filesystem::create_directories(directory);
    return directory;
}

// program: the host (after Wine, for a Windows build); plugin: its path as
// that host sees it; windows: the host sees the files through Wine's drive.
// Renders 20000 frames at Asym 0.8 in blocks of 333 and expects the core's
// bits from `seeds`.
inline void expectRenderEqualsCore(std::vector<std::string> program, const std::string& plugin, bool windows,
                                   Seeds seeds) {
    const std::filesystem::path directory = caseDirectory();
    const Stereo input = testSignal(20000);
    writeWav(directory / "in.wav", input);
    std::filesystem::remove(directory / "out.wav");
    const auto path = [&](const char* name) {
        return windows ? winePath(directory / name) : (directory / name).string();
    };
    program.insert(program.end(),
                   {"render", plugin, path("in.wav"), path("out.wav"), "--asym", "0.8", "--block", "333"});
    const CommandResult result = runCommand(program);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Stereo expected = renderCore(input, seeds, evenBlocks(input.frames(), 333, 0.8f));
    EXPECT_EQ(firstDifference(expected, readWav(directory / "out.wav")), -1);
}

}  // namespace tavelmorine::test
