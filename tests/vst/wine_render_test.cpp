// "render" and "info" of the Windows hosts under Wine: each DLL renders real
// WAV files equal to the core with the seeds of a fresh Windows thread, tells
// the same facts as the Linux build, and refuses the formats it cannot write.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
// The order matters, since tests below pick a build by index: 0 is Win64 and 1 is Win32.
constexpr WindowsBuild kWindowsBuilds[] = {{VSTHOST64_PATH, TAVELMORINE_DLL64_PATH},
                                           {VSTHOST32_PATH, TAVELMORINE_DLL32_PATH}};

// Builds the wine command for one build. The host path stays in Unix form because wine itself
// starts it; the plug-in and the paths passed through spell are turned into the form the Windows
// program opens.
HostProgram windowsHost(const WindowsBuild& build) {
    const char* wine = std::getenv("TAVELMORINE_WINE");
    EXPECT_TRUE(wine != nullptr && *wine) << "TAVELMORINE_WINE is not set; run through ctest";
    const fs::path host = build.host;
    const fs::path dll = build.dll;
    EXPECT_TRUE(fs::exists(host) && fs::exists(dll))
        << host << " or " << dll << " is missing: build the win64 and win32 presets before the tests";
    // The fallback keeps a null pointer out of the string; the failure for the unset variable has
    // been recorded above.
    return {{wine ? wine : "wine", host.string()}, [](const fs::path& path) { return winePath(path); }, winePath(dll)};
}

// The process id separates test processes running at once, and the name separates the tests within
// one.
fs::path scratchDirectory(const std::string& name) {
    const fs::path path = fs::path(::testing::TempDir()) / ("wine_render_" + std::to_string(getpid()) + "_" + name);
    fs::create_directories(path);
    return path;
}

TEST(WindowsRender, EachDllEqualsTheCoreWithAFreshThreadSeeds) {
    for (const WindowsBuild& build : kWindowsBuilds) {
        const fs::path directory = scratchDirectory(fs::path(build.dll).stem().string());
        for (const RenderCase& c : kRenderCases) {
            // The comparison lives in a shared header, so a failure there would not tell which DLL
            // and case it belongs to without this trace.
            SCOPED_TRACE(std::string(build.dll) + ", " + c.name);
            // A fatal failure inside returns only from the helper, so the remaining cases and the
            // other build still run.
            expectRenderEqualsCore(windowsHost(build), c, kWindowsFreshThreadSeeds, directory);
        }
        // Removed at the end of each round, so the second build starts with a new directory even
        // if both DLLs have the same file stem.
        fs::remove_all(directory);
    }
}

TEST(WindowsRender, OtherFormatsThanWavAreRefusedInWords) {
    const WindowsBuild& build = kWindowsBuilds[1];
    const HostProgram host = windowsHost(build);
    const fs::path directory = scratchDirectory("formats");
    // 200 interleaved values in two channels make 100 frames.
    writeAudio((directory / "in.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));
    // Written by the test's own audio library as real FLAC, so the refusal below is about the
    // format and not about damaged data.
    writeAudio((directory / "in.flac").string(), 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));

    std::vector<std::string> toFlac = host.command;
    toFlac.insert(toFlac.end(), {"render", host.plugin, host.spell(directory / "in.wav"),
                                 host.spell(directory / "out.flac")});
    const CommandResult written = runCommand(toFlac);
    EXPECT_EQ(written.exitCode, 1) << written.output;
    EXPECT_NE(written.output.find("out.flac: this build writes WAV files only"), std::string::npos) << written.output;
    // The refusal must leave no empty or partial output behind.
    EXPECT_FALSE(fs::exists(directory / "out.flac"));

    // Now the other direction: the output name is acceptable and only the input is in the wrong
    // format.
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
    // The Win64 build is used here.
    const HostProgram host = windowsHost(kWindowsBuilds[0]);
    const fs::path directory = scratchDirectory("same");
    writeAudio((directory / "in.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.25f));
    // Same length and format as in.wav but a separate file, so only its identity sets it apart
    // from the input.
    writeAudio((directory / "other.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
               std::vector<float>(200, 0.5f));
    // A hard link is a second directory entry for the same file. Its path differs from the input's
    // in the file name, so comparing paths alone cannot reveal it.
    fs::create_hard_link(directory / "in.wav", directory / "hard.wav");
    // Three ways to name the input: the same path, a path with an extra "." component, and the
    // hard link.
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
    // The file held 16-bit PCM before, so the float format shows that the render replaced it. The
    // frame count alone would not, as it was 100 already.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, 100);
    fs::remove_all(directory);
}

// Our own WAV writer writes RF64 that libsndfile reads, a write-protected OUT
// is replaced only with --force and stays write-protected, and no temporary
// file is left beside OUT.
TEST(WindowsRender, Rf64AndWriteProtectedOutput) {
    for (const WindowsBuild& build : kWindowsBuilds) {
        SCOPED_TRACE(build.host);
        const HostProgram host = windowsHost(build);
        const fs::path directory = scratchDirectory("rf64");
        writeAudio((directory / "in.wav").string(), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                   std::vector<float>(200, 0.25f));
        // Renders in.wav to a name in the directory; the options are appended last, so each call
        // adds just what it tests.
        const auto render = [&](const std::string& output, std::vector<std::string> options) {
            std::vector<std::string> command = host.command;
            command.insert(command.end(), {"render", host.plugin, host.spell(directory / "in.wav"),
                                           host.spell(directory / output), "--asym", "0.5"});
            command.insert(command.end(), options.begin(), options.end());
            return runCommand(command);
        };
        const CommandResult rf64 = render("long.wav", {"--format", "rf64", "--bits", "24"});
        EXPECT_EQ(rf64.exitCode, 0) << rf64.output;
        SF_INFO info{};
        // Called only to fill info; the samples are not compared here.
        readStereo<float>(directory / "long.wav", info);
        EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_24);
        EXPECT_EQ(info.frames, 100);

        // Plain text instead of audio: if the file can later be read as 100 frames, it must have
        // been replaced.
        writeText((directory / "kept.wav").string(), "earlier render");
        // Without an option, permissions replaces the whole mode, so no write bit is left for
        // anyone.
        fs::permissions(directory / "kept.wav", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const CommandResult refused = render("kept.wav", {});
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find("kept.wav: is write-protected; --force replaces it"), std::string::npos)
            << refused.output;
        // The refused render must leave the old content as it was, byte for byte.
        EXPECT_EQ("earlier render", fileBytes((directory / "kept.wav").string()));
        const CommandResult forced = render("kept.wav", {"--force"});
        EXPECT_EQ(forced.exitCode, 0) << forced.output;
        readStereo<float>(directory / "kept.wav", info);
        EXPECT_EQ(info.frames, 100);
        // The new file must have taken over the missing write permission of the one it replaced.
        EXPECT_EQ(fs::perms::none, fs::status(directory / "kept.wav").permissions() & fs::perms::owner_write);

        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order, so they are sorted before the
        // comparison with the exact list.
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"in.wav", "kept.wav", "long.wav"}), names);
        fs::permissions(directory / "kept.wav", fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(directory);
    }
}

// Uses the same expectations as the Linux test, which is what makes the builds agree with each
// other. expectEffectInfo drops the carriage returns of Windows output.
TEST(WindowsInfo, EachDllTellsTheSameFactsAsTheLinuxBuild) {
    for (const WindowsBuild& build : kWindowsBuilds) {
        SCOPED_TRACE(build.dll);
        const HostProgram host = windowsHost(build);
        std::vector<std::string> command = host.command;
        command.insert(command.end(), {"info", host.plugin});
        const CommandResult result = runCommand(command);
        // Ends the whole test, so a failing Win64 host means the Win32 one is not asked.
        ASSERT_EQ(result.exitCode, 0) << result.output;
        expectEffectInfo(result.output);
    }
}

}  // namespace
}  // namespace tavelmorine::test
