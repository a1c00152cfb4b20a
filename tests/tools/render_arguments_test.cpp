/*
 * Checks how the words after the render command become a RenderRequest, and what the user reads
 * when they cannot. The accepting tests pass a full command line through the wrapper below and
 * compare the request's fields one by one. The refusing cases are a table: one parameterised test
 * runs each row through the same wrapper, expects a UsageError and looks for the row's message
 * inside the error's text. No file is opened here, so the paths are mere words.
 */
#include <gtest/gtest.h>

#include "command_error.h"
#include "render_arguments.h"

namespace tavelmorine::test {
namespace {

using audio_file::SampleEncoding;
using command_line::UsageError;
using render::Precision;

// Takes the words by value, so a test can pass a braced list; `words` then lives until the inner
// call returns.
render::RenderRequest parseRenderArguments(std::vector<std::string> words) {
    return render::parseRenderArguments(words);
}

// Options stand before, between and after the three paths, with the value in the next word or
// after an equals sign. The format name is in capitals to show that its case does not matter.
TEST(RenderArguments, OptionsAnywhereInBothSpellings) {
    const render::RenderRequest request = parseRenderArguments(
        {"--asym", "0.25", "plug.so", "in.wav", "--precision=64", "out.flac", "--block", "64", "--format", "FLAC",
         "--bits=16"});
    EXPECT_EQ("plug.so", request.pluginPath);
    EXPECT_EQ("in.wav", request.inputPath);
    EXPECT_EQ("out.flac", request.outputPath);
    // 0.25 is exact in binary, so comparing with == needs no tolerance.
    EXPECT_EQ(0.25f, request.asym.value());
    EXPECT_EQ(Precision::float64, request.precision);
    EXPECT_EQ(64, request.blockFrames);
    EXPECT_EQ(audio_file::Container::flac, request.format.container.value());
    EXPECT_EQ(SampleEncoding::pcm16, request.format.encoding.value());
}

// The bare "--" ends the options: without it, "--odd.wav" would be read as an option and not as
// the output path. An Asym that was not given stays empty, distinct from 0, which is a valid
// value.
TEST(RenderArguments, Defaults) {
    const render::RenderRequest request = parseRenderArguments({"p", "i", "--automation", "a.txt", "--", "--odd.wav"});
    EXPECT_EQ("--odd.wav", request.outputPath);
    EXPECT_FALSE(request.asym);
    EXPECT_EQ("a.txt", request.automationPath);
    EXPECT_EQ(Precision::float32, request.precision);
    EXPECT_EQ(512, request.blockFrames);
    EXPECT_FALSE(request.format.container);
    EXPECT_FALSE(request.format.encoding);
}

struct BadLine {
    const char* name;
    std::vector<std::string> words;
    const char* message;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadLine& c, std::ostream* out) { *out << c.name; }


class RenderArgumentErrors : public ::testing::TestWithParam<BadLine> {};

// The message is searched for as a part of the text, so rows name only the words that matter. An
// exception of another type is not caught here and fails the test.
TEST_P(RenderArgumentErrors, SayWhatIsWrong) {
    try {
        parseRenderArguments(GetParam().words);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(GetParam().message)) << error.what();
    }
}

// The first field also becomes the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, RenderArgumentErrors,
    ::testing::Values(BadLine{"TwoPaths", {"p", "i"}, "expected PLUGIN IN OUT, got 2 paths"},
                      BadLine{"EmptyOutput", {"p", "i", ""}, "must not be empty"},
                      BadLine{"FourPaths", {"p", "i", "o", "x"}, "got 4 paths"},
                      BadLine{"AsymWithoutValue", {"p", "i", "o", "--asym"}, "--asym needs a value"},
                      BadLine{"AsymAboveOne", {"p", "i", "o", "--asym", "1.5"}, "from 0 to 1, not '1.5'"},
                      BadLine{"AsymNan", {"p", "i", "o", "--asym", "nan"}, "not 'nan'"},
                      BadLine{"AsymTrailingJunk", {"p", "i", "o", "--asym=0.3x"}, "not '0.3x'"},
                      BadLine{"PrecisionSixteen", {"p", "i", "o", "--precision", "16"}, "--precision takes 32 or 64"},
                      BadLine{"BlockZero", {"p", "i", "o", "--block", "0"}, "--block takes a frame count from 1"},
                      BadLine{"BlockTooLarge", {"p", "i", "o", "--block", "2000000"}, "not '2000000'"},
                      BadLine{"FormatMp3", {"p", "i", "o", "--format", "mp3"}, "--format takes wav, aiff, flac or ogg"},
                      BadLine{"BitsEight", {"p", "i", "o", "--bits", "8"}, "--bits takes 16, 24, 32, float or double"},
                      BadLine{"UnknownOption", {"p", "i", "o", "--gain", "2"}, "unknown option --gain"},
                      BadLine{"AsymAndAutomation", {"p", "i", "o", "--asym", "0.2", "--automation", "a"}, "give one of them"}),
    [](const ::testing::TestParamInfo<BadLine>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tavelmorine::test
