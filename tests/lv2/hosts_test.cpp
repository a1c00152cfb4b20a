// Third-party hosts and tools from the system run the built bundle: the
// validator and the Turtle parser accept its data, lilv's tools describe
// it, and lv2apply and ffmpeg render through it the bits that the signal
// core gives with the seeds of a fresh process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "effect_info.h"
#include "run_command.h"
#include "stereo_wav_files.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBundle = TAVELMORINE_LV2_BUNDLE;
const std::string kManifest = (kBundle / "manifest.ttl").string();
const std::string kData = (kBundle / (std::string(info::kEffectName) + ".ttl")).string();

// lilv finds bundles in the directories of LV2_PATH: the build's holds this
// bundle and Debian's core.lv2 bundle, and nothing else.
const std::string kLv2Path = TEST_LV2_PATH;

CommandResult runWithLv2Path(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "LV2_PATH=" + kLv2Path});
    return runCommand(arguments);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

TEST(Lv2Validate, FindsNoErrorInTheBundlesData) {
    // Its exit status stays 0 on several faults: the verdict is the output.
    const CommandResult result = runCommand({LV2_VALIDATE_PROGRAM, kManifest, kData});
    EXPECT_TRUE(std::regex_search(result.output, std::regex("(^|\n)Found 0 errors among [0-9]+ files"))) << result.output;
    for (const std::string& line : lines(result.output)) {
        EXPECT_NE(line.rfind("error", 0), 0u) << result.output;
        EXPECT_EQ(line.find("warning"), std::string::npos) << result.output;
    }
}

TEST(Lv2Validate, SerdiParsesEveryFileWithoutAMessage) {
    for (const std::string& file : {kManifest, kData}) {
        // Undefined prefixes are only a message on stderr, exit status 0.
        const CommandResult result = runCommand({"sh", "-c", std::string(SERDI_PROGRAM) +
                                                 " -i turtle -o ntriples " + shellQuote(file) + " 2>&1 >/dev/null"});
        EXPECT_EQ(result.exitCode, 0) << file;
        EXPECT_EQ(result.output, "") << file;
    }
}

TEST(Lv2Tools, Lv2lsListsThePluginAlone) {
    const CommandResult result = runWithLv2Path({LV2LS_PROGRAM});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, std::string(info::lv2::kUri) + "\n");
}

TEST(Lv2Tools, Lv2infoDescribesNameClassAuthorAndPorts) {
    const CommandResult result = runWithLv2Path({LV2INFO_PROGRAM, info::lv2::kUri});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string& text = result.output;
    for (const char* pattern : {
             "Name: +Tavelmorine\n", "Class: +Distortion Plugin\n", "Author: +quennibolt\n", "Has latency: +no\n",
             "Optional Features: +http://lv2plug.in/ns/lv2core#hardRTCapable\n",
             "Port 0:\n\\s+Type: +http://lv2plug.in/ns/lv2core#AudioPort\n\\s+http://lv2plug.in/ns/lv2core#InputPort\n"
             "\t+Symbol: +in_left\n",
             "Port 1:\n\\s+Type: +\\S+AudioPort\n\\s+\\S+InputPort\n\\s+Symbol: +in_right\n",
             "Port 2:\n\\s+Type: +\\S+AudioPort\n\\s+\\S+OutputPort\n\\s+Symbol: +out_left\n",
             "Port 3:\n\\s+Type: +\\S+AudioPort\n\\s+\\S+OutputPort\n\\s+Symbol: +out_right\n",
             "Port 4:\n\\s+Type: +\\S+ControlPort\n\\s+\\S+InputPort\n\\s+Symbol: +asym\n\\s+Name: +Asym\n"
             "\t+Minimum: +0\\.000000\n\\s+Maximum: +1\\.000000\n\\s+Default: +0\\.500000\n"}) {
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << pattern << "\n" << text;
    }
    EXPECT_EQ(text.find("Port 5:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Required Features"), std::string::npos) << text;
}

struct RenderCase {
    const char* host;
    float asym;
};

class Lv2Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Lv2Render, OutputEqualsTheCoreFromTheFirstDraws) {
    const RenderCase& render = GetParam();
    // One directory per case: ctest runs them side by side.
    const fs::path directory = fs::path(TEST_WORK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(directory);
    const fs::path in = directory / "in.wav";
    const fs::path out = directory / "out.wav";
    fs::remove(out);
    const Stereo input = testSignal(30000);
    writeWav(in, input);

    const std::string asym = std::to_string(render.asym);
    CommandResult result;
    if (std::string(render.host) == "lv2apply") {
        result = runWithLv2Path({LV2APPLY_PROGRAM, "-i", in.string(), "-o", out.string(), "-c", "asym", asym,
                                 info::lv2::kUri});
    } else {
        std::string uri = info::lv2::kUri;
        // Colons separate the filter's options, and the filter graph and the
        // option parser each take one level of escapes.
        uri = std::regex_replace(uri, std::regex(":"), "\\\\:");
        result = runWithLv2Path({FFMPEG_PROGRAM, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                 in.string(), "-af", "lv2=p=" + uri + ":c=asym=" + asym, "-c:a", "pcm_f32le",
                                 out.string()});
    }
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Stereo output = readWav(out);
    // The process's rand has not been used before the plug-in draws: its
    // seeds are the sequence's first two values.
    const Stereo expected = renderCore(input, seedsAfterSrand(1), evenBlocks(input.frames(), 30000, render.asym));
    EXPECT_EQ(firstDifference(expected, output), -1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Lv2Render,
                         ::testing::Values(RenderCase{"lv2apply", 0.8f}, RenderCase{"lv2apply", 0.15f},
                                           RenderCase{"ffmpeg", 0.8f}, RenderCase{"ffmpeg", 0.0f}),
                         [](const auto& test) {
                             return std::string(test.param.host) + "_" +
                                    std::to_string(static_cast<int>(test.param.asym * 100));
                         });

TEST(Lv2Binary, ExportsLv2DescriptorAndNothingElse) {
    const CommandResult result = runCommand({NM_PROGRAM, "-D", "--defined-only", TAVELMORINE_LV2_BINARY});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto symbols = lines(result.output);
    ASSERT_EQ(symbols.size(), 1u) << result.output;
    EXPECT_TRUE(std::regex_match(symbols[0], std::regex("[0-9a-f]+ T lv2_descriptor"))) << result.output;
}

TEST(Lv2Binary, NeedsNothingBeyondTheCAndCxxRuntime) {
    const CommandResult result = runCommand({READELF_PROGRAM, "-d", TAVELMORINE_LV2_BINARY});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::smatch match;
    std::string rest = result.output;
    std::vector<std::string> needed;
    while (std::regex_search(rest, match, std::regex("\\(NEEDED\\)[^\\[]*\\[([^\\]]+)\\]"))) {
        needed.push_back(match[1]);
        rest = match.suffix();
    }
    EXPECT_FALSE(needed.empty()) << result.output;
    const std::regex runtime("lib(c|m|stdc\\+\\+|gcc_s)\\.so\\.[0-9]+");
    for (const std::string& library : needed) EXPECT_TRUE(std::regex_match(library, runtime)) << library;
}

}  // namespace
}  // namespace tavelmorine::test
