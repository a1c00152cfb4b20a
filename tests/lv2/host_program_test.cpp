// lv2host, the program: its render gives the bits of the signal core from a
// fresh process's first draws, through the bundle directory or the shared
// object; it names what it cannot load; the manifest scan finds the object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_render_check.h"
#include "lv2_library.h"

namespace tavelmorine::test {
namespace {

namespace fs = std::filesystem;

// The parameter is the path handed to lv2host, once the bundle directory and once the shared
// object inside it.
class Lv2hostRender : public ::testing::TestWithParam<const char*> {};

TEST_P(Lv2hostRender, GivesTheCoresBitsFromTheFirstDraws) {
    // A process that has not called srand draws from rand as if after srand(1), which is why these
    // seeds match a freshly started lv2host.
    expectRenderEqualsCore({LV2HOST_PATH}, GetParam(), false, seedsAfterSrand(1));
}

INSTANTIATE_TEST_SUITE_P(BundleOrObject, Lv2hostRender,
                         ::testing::Values(TAVELMORINE_LV2_BUNDLE, TAVELMORINE_LV2_BINARY));

TEST(Lv2hostRender, WithoutAsymTheProductDefaultApplies) {
    const fs::path directory = caseDirectory();
    const Stereo input = testSignal(3000);
    writeWav(directory / "in.wav", input);
    // Removes the result of an earlier run, which could otherwise pass for this one's if the
    // program wrote nothing.
    fs::remove(directory / "out.wav");
    const CommandResult result = runCommand({LV2HOST_PATH, "render", TAVELMORINE_LV2_BUNDLE,
                                             (directory / "in.wav").string(), (directory / "out.wav").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // No asym is given on the command line, so the expected render uses 0.5, the default that the
    // bundle's data declares for the port. A result of -1 means that no sample differs.
    EXPECT_EQ(firstDifference(renderCore(input, seedsAfterSrand(1), evenBlocks(input.frames(), 512, 0.5f)),
                              readWav(directory / "out.wav")),
              -1);
}

TEST(Lv2hostRender, RefusesTheDoublePrecisionPathLv2DoesNotHave) {
    const fs::path directory = caseDirectory();
    writeWav(directory / "in.wav", testSignal(100));
    const CommandResult result =
        runCommand({LV2HOST_PATH, "render", TAVELMORINE_LV2_BUNDLE, (directory / "in.wav").string(),
                    (directory / "out.wav").string(), "--precision", "64"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("processes 32-bit samples only"), std::string::npos) << result.output;
    // A refused render must leave no output file behind, besides its message and exit status 1.
    EXPECT_FALSE(fs::exists(directory / "out.wav"));
}

TEST(Lv2hostInfo, DescribesTheBundle) {
    const CommandResult result = runCommand({LV2HOST_PATH, "info", TAVELMORINE_LV2_BUNDLE});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The newline belongs to each expected text, so a count such as 12 cannot pass for 1.
    for (const std::string& line :
         {std::string("plug-ins    1\n"), std::string("uri         ") + TAVELMORINE_LV2_URI + "\n",
          std::string("usable      yes\n")}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
}

TEST(Lv2hostErrors, WhatCannotBeLoadedIsNamed) {
    const fs::path directory = caseDirectory();
    fs::create_directories(directory / "Empty.lv2");
    fs::create_directories(directory / "Unnamed.lv2");
    // The manifest declares a plug-in but has no lv2:binary statement. The temporary stream closes
    // at the end of this statement, so the text is written out before lv2host reads it.
    std::ofstream(directory / "Unnamed.lv2" / "manifest.ttl") << "<urn:x> a <http://lv2plug.in/ns/lv2core#Plugin> .\n";
    // Each row fails one step later than the one before: no such path, a directory without a
    // manifest, a manifest without a binary, and a library without the entry point.
    const struct {
        std::string path;
        std::string message;
    } rows[] = {
        {"/nonexistent/Plugin.so", "Plug-in file not found: /nonexistent/Plugin.so"},
        {(directory / "Empty.lv2").string(), "has no readable manifest.ttl"},
        {(directory / "Unnamed.lv2").string(), "names no shared object"},
        {NO_ENTRY_LIBRARY_PATH, "exports no lv2_descriptor"},
    };
    for (const auto& row : rows) {
        const CommandResult result = runCommand({LV2HOST_PATH, "info", row.path});
        EXPECT_EQ(result.exitCode, 1) << row.path;
        EXPECT_NE(result.output.find(row.message), std::string::npos) << row.path << "\n" << result.output;
    }
}

TEST(Lv2Manifest, TheBinaryStatementIsFoundWhereverItsWhitespaceFalls) {
    // An empty name stands for nothing found. A subdirectory stays part of the name, a mention
    // inside a comment is passed over, and an unclosed <Fx.so yields nothing rather than a partial
    // name.
    const struct {
        const char* text;
        const char* name;
    } rows[] = {
        {"<urn:a> a lv2:Plugin ;\n    lv2:binary <Fx.so> ;\n    rdfs:seeAlso <Fx.ttl> .", "Fx.so"},
        {"<urn:a> lv2:binary\n\t  <sub/dir/Fx.so> .", "sub/dir/Fx.so"},
        {"# lv2:binary mentioned in a comment\n<urn:a> lv2:binary <B.so> .", "B.so"},
        {"<urn:a> rdfs:seeAlso <Fx.ttl> .", ""},
        {"<urn:a> lv2:binary <Fx.so", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(lv2host::manifestBinaryName(row.text), row.name) << row.text;
}

}  // namespace
}  // namespace tavelmorine::test
