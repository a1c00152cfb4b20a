// "render" and "info" of the Windows hosts under Wine: each DLL renders real
// WAV files equal to the core with the seeds of a fresh Windows thread, tells
// the same facts as the Linux build, and refuses the formats it cannot write.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fresh_process_seeds.h"
#include "render_through_host.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

struct WindowsBuild {
    const char* host;
    const char* dll;
};
constexpr WindowsBuild kWindowsBuilds[] = {{VSTHOST64_PATH, TAVELMORINE_DLL64_PATH},
                                           {VSTHOST32_PATH, TAVELMORINE_DLL32_PATH}};

HostProgram windowsHost(const WindowsBuild& build) {
    const char* wine = std::getenv("TAVELMORINE_WINE");
    EXPECT_TRUE(wine != nullptr && *wine) << "TAVELMORINE_WINE is not set; run through ctest";
    const fs::path host = build.host;
    const fs::path dll = build.dll;
    EXPECT_TRUE(fs::exists(host) && fs::exists(dll))
        << host << " or " << dll << " is missing: build the win64 and win32 presets before the tests";
    return {{wine ? wine : "wine", host.string()}, [](const fs::path& path) { return winePath(path); }, winePath(dll)};
}

fs::path scratchDirectory(const std::string& name) {
    const fs::path path = fs::path(::testing::TempDir()) / ("wine_render_" + std::to_string(getpid()) + "_" + name);
    fs::create_directories(path);
    return path;
}

TEST(WindowsRender, EachDllEqualsTheCoreWithAFreshThreadSeeds) {
    for (const WindowsBuild& build : kWindowsBuilds) {
        const fs::path directory = scratchDirectory(fs::path(build.dll).stem().string());
        for (const RenderCase& c : kRenderCases) {
            SCOPED_TRACE(std::string(build.dll) + ", " + c.name);
            expectRenderEqualsCore(windowsHost(build), c, kWindowsFreshThreadSeeds, directory);
        }
        fs::remove_all(directory);
    }
}

TEST(WindowsRender, OtherFormatsThanWavAreRefusedInWords) {
    const WindowsBuild& build = kWindowsBuilds[1];
    const HostProgram host = windowsHost(build);
    const fs::path directory = scratchDirectory("formats");
    writeAudio((directory / "in.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));
    writeAudio((directory / "in.flac").string(), 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));

    std::vector<std::string> toFlac = host.command;
    toFlac.insert(toFlac.end(), {"render", host.plugin, host.spell(directory / "in.wav"),
                                 host.spell(directory / "out.flac")});
    const CommandResult written = runCommand(toFlac);
    EXPECT_EQ(written.exitCode, 1) << written.output;
    EXPECT_NE(written.output.find("out.flac: this build writes WAV files only"), std::string::npos) << written.output;
    EXPECT_FALSE(fs::exists(directory / "out.flac"));

    std::vector<std::string> fromFlac = host.command;
    fromFlac.insert(fromFlac.end(), {"render", host.plugin, host.spell(directory / "in.flac"),
                                     host.spell(directory / "out.wav")});
    const CommandResult read = runCommand(fromFlac);
    EXPECT_EQ(read.exitCode, 1) << read.output;
    EXPECT_NE(read.output.find("in.flac: not an audio file this tool can read (not a RIFF/WAVE file); this build "
                               "reads WAV files"),
              std::string::npos)
        << read.output;
    EXPECT_FALSE(fs::exists(directory / "out.wav"));
    fs::remove_all(directory);
}

// Windows reports no inode: the host must still know the input under another name.
TEST(WindowsRender, OutputThatIsTheInputIsRefused) {
    const HostProgram host = windowsHost(kWindowsBuilds[0]);
    const fs::path directory = scratchDirectory("same");
    writeAudio((directory / "in.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));
    writeAudio((directory / "other.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.5f));
    fs::create_hard_link(directory / "in.wav", directory / "hard.wav");
    for (const std::string& output : {host.spell(directory / "in.wav"), host.spell(directory / "." / "in.wav"),
                                      host.spell(directory / "hard.wav")}) {
        std::vector<std::string> command = host.command;
        command.insert(command.end(), {"render", host.plugin, host.spell(directory / "in.wav"), output});
        const CommandResult result = runCommand(command);
        EXPECT_EQ(result.exitCode, 1) << output << ": " << result.output;
        EXPECT_NE(result.output.find(": is the same file as the input"), std::string::npos) << result.output;
    }
    // A different existing file is replaced as asked.
    std::vector<std::string> command = host.command;
    command.insert(command.end(), {"render", host.plugin, host.spell(directory / "in.wav"),
                                   host.spell(directory / "other.wav"), "--asym", "0.5"});
    const CommandResult replaced = runCommand(command);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
    SF_INFO info{};
    const auto rendered = readStereo<float>(directory / "other.wav", info);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, 100);
    fs::remove_all(directory);
}

TEST(WindowsInfo, EachDllTellsTheSameFactsAsTheLinuxBuild) {
    for (const WindowsBuild& build : kWindowsBuilds) {
        SCOPED_TRACE(build.dll);
        const HostProgram host = windowsHost(build);
        std::vector<std::string> command = host.command;
        command.insert(command.end(), {"info", host.plugin});
        const CommandResult result = runCommand(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        expectEffectInfo(result.output);
    }
}

}  // namespace
}  // namespace tavelmorine::test
