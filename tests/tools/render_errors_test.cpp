// What a user sees when something is wrong: the file and the reason, and
// never a damaged input or a half-written output.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <limits>
#include <sstream>

#include "audio_test_files.h"
#include "command_error.h"
#include "core_processor.h"
#include "render_error.h"
#include "run_render.h"

namespace tavelmorine::test {
namespace {

using render::RenderError;
using render::RenderRequest;

// No draw function is passed, unlike in the equivalence tests: the tests here look at messages,
// files and frame counts, not at the exact samples of the core.
render::ProcessorFactory coreFactory() {
    return [](const RenderRequest&) { return std::make_unique<render::CoreStereoProcessor>(); };
}

// Gives each test a directory of its own with a valid input and a request that would succeed. A
// test then spoils one thing and calls expectFailure, or leaves the request sound and checks what
// the render left on disk.
class RenderErrors : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<float> samples;
        // 40000 stereo frames of a ramp from 0 to 0.499. The length matters: later tests count
        // these frames, and FailingProcessor needs enough blocks to reach its failure.
        for (int i = 0; i < 2 * 40000; ++i) samples.push_back(0.001f * static_cast<float>(i % 500));
        writeAudio(dir.file("in.wav"), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, samples);
        originalInput = fileBytes(dir.file("in.wav"));
        request.pluginPath = "core";
        request.inputPath = dir.file("in.wav");
        request.outputPath = dir.file("out.wav");
        request.asym = 0.8f;
    }

    // Runs the render, expects it to fail with a message containing every
    // part given, and checks that no output (and no temporary) appeared.
    void expectFailure(const std::vector<std::string>& parts, const render::ProcessorFactory& factory = coreFactory()) {
        // Taken on entry, so files a test has put there itself are expected to remain. Only names
        // are compared, plus the content of in.wav; a test that cares about the content or type of
        // another file must check that itself.
        const std::vector<std::string> before = dir.names();
        std::ostringstream messages;
        EXPECT_EQ(1, render::runRender(request, factory, "vsthost", messages));
        const std::string text = messages.str();
        // Position 0, so nothing may be printed before the error.
        EXPECT_EQ(0u, text.find("vsthost: error: ")) << text;
        for (const std::string& part : parts) EXPECT_NE(std::string::npos, text.find(part)) << text;
        EXPECT_EQ(before, dir.names()) << "the failed render left files behind";
        EXPECT_EQ(originalInput, fileBytes(dir.file("in.wav"))) << "the input changed";
    }

    TempDirectory dir;
    std::string originalInput;
    RenderRequest request;
};

TEST_F(RenderErrors, MissingInput) {
    request.inputPath = dir.file("nothing.wav");
    expectFailure({dir.file("nothing.wav") + ": no such audio file"});
}

TEST_F(RenderErrors, InputIsADirectory) {
    request.inputPath = dir.path().string();
    expectFailure({dir.path().string() + ": is a directory"});
}

// The file has an audio extension but plain text inside, so it must be refused for its content and
// not its name.
TEST_F(RenderErrors, UnreadableFormat) {
    writeText(dir.file("notes.wav"), "these are not samples\n");
    request.inputPath = dir.file("notes.wav");
    expectFailure({dir.file("notes.wav") + ": not an audio file this tool can read"});
}

TEST_F(RenderErrors, ZeroSampleRateInWords) {
    // Starts from a valid file and clears just these fields, so nothing else in the header can be
    // the reason for the refusal.
    std::string header = fileBytes(dir.file("in.wav"));
    // The format chunk's rate and byte rate, 24 and 28 bytes in.
    for (std::size_t i = 24; i < 32; ++i) header[i] = '\0';
    writeText(dir.file("zero-hz.wav"), header);
    request.inputPath = dir.file("zero-hz.wav");
    expectFailure({dir.file("zero-hz.wav") + ": not an audio file this tool can read (its header states a sample "
                                             "rate or a channel count of 0)"});
}

TEST_F(RenderErrors, MoreThanTwoChannels) {
    writeAudio(dir.file("surround.wav"), 6, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<float>(6 * 100, 0.1f));
    request.inputPath = dir.file("surround.wav");
    expectFailure({dir.file("surround.wav") + ": has 6 channels", "mono or stereo"});
}

// A name compared as text would catch only the first spelling. The hard link is the hardest: no
// path leads from it to in.wav, so only the identity of the file itself tells.
TEST_F(RenderErrors, OutputIsTheInputHoweverSpelled) {
    ASSERT_EQ(0, symlink("in.wav", dir.file("link.wav").c_str()));
    ASSERT_EQ(0, link(dir.file("in.wav").c_str(), dir.file("hard.wav").c_str()));
    const std::string spellings[] = {dir.file("in.wav"), (dir.path() / "." / "in.wav").string(),
                                     (dir.path() / "sub" / ".." / "in.wav").string(), dir.file("link.wav"),
                                     dir.file("hard.wav")};
    // The spelling through "sub/.." resolves only if sub exists, so it must be made before the
    // loop. It also has to precede expectFailure, which would otherwise not count it among the
    // files already there.
    std::filesystem::create_directory(dir.path() / "sub");
    for (const std::string& output : spellings) {
        SCOPED_TRACE(output);
        request.outputPath = output;
        expectFailure({output + ": is the same file as the input"});
    }
}

// The message must show both paths as the user typed them, not as resolved.
TEST_F(RenderErrors, RelativeOutputNamingTheInput) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    request.inputPath = "in.wav";
    request.outputPath = "./in.wav";
    expectFailure({"./in.wav: is the same file as the input in.wav"});
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // after this one.
    std::filesystem::current_path(previous);
}

// The lane file is read by the render too, so it is protected like the audio input. Its content is
// checked here because expectFailure compares only that of in.wav.
TEST_F(RenderErrors, OutputIsTheAutomationFile) {
    writeText(dir.file("lane.txt"), "0 0.5\n");
    request.asym.reset();
    request.automationPath = dir.file("lane.txt");
    request.outputPath = dir.file("lane.txt");
    expectFailure({"is the same file as the input " + dir.file("lane.txt")});
    EXPECT_EQ("0 0.5\n", fileBytes(dir.file("lane.txt")));
}

// The first line is valid, so the 2 after the file name must be the number of the offending line.
TEST_F(RenderErrors, BadAutomationNamesLine) {
    writeText(dir.file("lane.txt"), "0 0.5\n1 2\n");
    request.asym.reset();
    request.automationPath = dir.file("lane.txt");
    expectFailure({dir.file("lane.txt") + ":2: Asym 2 lies outside 0 to 1"});
}

TEST_F(RenderErrors, MissingAutomationFile) {
    request.asym.reset();
    request.automationPath = dir.file("lane.txt");
    expectFailure({dir.file("lane.txt") + ": no such automation file"});
}

TEST_F(RenderErrors, OutputDirectoryMissing) {
    request.outputPath = dir.file("no/such/dir/out.wav");
    expectFailure({dir.file("no/such/dir/out.wav") + ": cannot create a file in " + dir.file("no/such/dir")});
}

// The request names no container, so the FLAC in the message can only come from the output's
// extension.
TEST_F(RenderErrors, ImpossibleOutputFormat) {
    request.outputPath = dir.file("out.flac");
    request.format.encoding = audio_file::SampleEncoding::float32;
    expectFailure({dir.file("out.flac") + ": FLAC holds 16 or 24-bit integers only"});
}

// Fails before there is a processor at all. The lambda states its return type because it has no
// return statement, and a deduced void would not fit the factory.
TEST_F(RenderErrors, PluginThatCannotLoad) {
    expectFailure({"core: not a plug-in"}, [](const RenderRequest& r) -> std::unique_ptr<render::StereoProcessor> {
        throw RenderError(r.pluginPath + ": not a plug-in");
    });
}

// A processor that gives up after 100 blocks, when part of the output is
// already on disk, as a crashing plug-in or a full disk would stop a render.
class FailingProcessor final : public render::StereoProcessor {
public:
    void setAsym(float) override {}
    void processFloat(const float* const*, float* const* outputs, int frames) override {
        // Counts up before comparing, so 100 blocks pass and the 101st throws.
        if (++blocks_ > 100) throw RenderError("plug.so: stopped processing");
        for (int i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.5f;
    }
    void processDouble(const double* const*, double* const*, int) override {}

private:
    int blocks_ = 0;
};

// Runs the same failure twice, first with no output in place and then over an old one, since a
// render must neither create a partial file nor touch an existing one.
TEST_F(RenderErrors, FailedRenderLeavesNoOutputAndKeepsAnOldOne) {
    // 40000 frames in blocks of 256 make 157 blocks, enough to reach the failure in the 101st,
    // after 25600 frames. With blocks of 512 there would be only 79, and the render would succeed.
    request.blockFrames = 256;
    const render::ProcessorFactory failing = [](const RenderRequest&) { return std::make_unique<FailingProcessor>(); };
    expectFailure({"plug.so: stopped processing"}, failing);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));

    // An output from an earlier render survives a failed one untouched.
    writeText(dir.file("out.wav"), "earlier render");
    expectFailure({"plug.so: stopped processing"}, failing);
    EXPECT_EQ("earlier render", fileBytes(dir.file("out.wav")));
}

// Asking for 64-bit processing from an effect that reports it cannot do it must be an error, not a
// silent fall back to 32 bits.
TEST_F(RenderErrors, DoublePrecisionOnAFloatOnlyEffect) {
    class FloatOnly final : public render::StereoProcessor {
    public:
        void setAsym(float) override {}
        void processFloat(const float* const*, float* const*, int) override {}
        void processDouble(const double* const*, double* const*, int) override {}
        bool canProcessDouble() const override { return false; }
    };
    request.precision = render::Precision::float64;
    expectFailure({"core: processes 32-bit samples only"},
                  [](const RenderRequest&) { return std::make_unique<FloatOnly>(); });
}

// The counterpart of the failing tests: exactly two names may remain, the input and the finished
// output.
TEST_F(RenderErrors, SuccessReplacesAnOldOutputAndLeavesNoTemporary) {
    writeText(dir.file("out.wav"), "earlier render");
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "vsthost", messages)) << messages.str();
    EXPECT_EQ((std::vector<std::string>{"in.wav", "out.wav"}), dir.names());
    const AudioData output = readAudio(dir.file("out.wav"));
    EXPECT_EQ(40000, output.frames());
    EXPECT_NE(std::string::npos, messages.str().find("wrote " + dir.file("out.wav") + ": 40000 frames at 48000 Hz"))
        << messages.str();
}

// OUT names something a render must not replace with a regular file.
TEST_F(RenderErrors, OutputThatIsNotARegularFile) {
    // The objects are made before the loop, so expectFailure counts them among the files that were
    // already there.
    ASSERT_EQ(0, mkfifo(dir.file("pipe.wav").c_str(), 0644));
    ASSERT_EQ(0, symlink("nowhere.wav", dir.file("dangling.wav").c_str()));
    std::filesystem::create_directory(dir.path() / "folder.wav");
    // A device node of our own (like /dev/null) where we may make one.
    const bool haveDevice = mknod(dir.file("null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string name;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"pipe.wav", "is a FIFO (named pipe); OUT must be a regular file or a new name"},
        {"dangling.wav", "is a symbolic link to nothing"},
        {"folder.wav", "is a directory"},
    };
    // Making a device node usually needs privileges, so this case joins only where mknod
    // succeeded.
    if (haveDevice) cases.push_back({"null.wav", "is a character device; OUT must be a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.outputPath = dir.file(c.name);
        expectFailure({dir.file(c.name) + ": " + c.reason});
    }
    // expectFailure sees only names, and a regular file put in the pipe's place would carry the
    // same one. lstat looks at the entry itself, so it shows that the type has not changed either.
    struct stat status {};
    ASSERT_EQ(0, lstat(dir.file("pipe.wav").c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    if (haveDevice) {
        ASSERT_EQ(0, lstat(dir.file("null.wav").c_str(), &status));
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type that
// st_mode also holds.
unsigned permissionsOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(0, stat(path.c_str(), &status));
    return status.st_mode & 07777u;
}

TEST_F(RenderErrors, ReplacedOutputKeepsItsPermissions) {
    writeText(dir.file("out.wav"), "earlier render");
    // An unusual mode on purpose: a newly created file would hardly get 0604 by default, so
    // finding it afterwards means it was carried over from the old file.
    ASSERT_EQ(0, chmod(dir.file("out.wav").c_str(), 0604));
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "vsthost", messages)) << messages.str();
    EXPECT_EQ(40000, readAudio(dir.file("out.wav")).frames());
    EXPECT_EQ(0604u, permissionsOf(dir.file("out.wav")));
}

// Runs the same request twice with only `force` changed. The refusal must leave the old content
// alone, and the forced render must replace it yet keep the file read-only.
TEST_F(RenderErrors, WriteProtectedOutputNeedsForce) {
    writeText(dir.file("out.wav"), "earlier render");
    ASSERT_EQ(0, chmod(dir.file("out.wav").c_str(), 0444));
    expectFailure({dir.file("out.wav") + ": is write-protected; --force replaces it"});
    EXPECT_EQ("earlier render", fileBytes(dir.file("out.wav")));

    request.force = true;
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "vsthost", messages)) << messages.str();
    EXPECT_EQ(40000, readAudio(dir.file("out.wav")).frames());
    EXPECT_EQ(0444u, permissionsOf(dir.file("out.wav")));
}

// The link must stay a link while the file it points to gets the new content. The relative target
// is resolved from the link's own directory, so it means renders/take.wav under the test
// directory.
TEST_F(RenderErrors, SymlinkedOutputReplacesItsTarget) {
    std::filesystem::create_directory(dir.path() / "renders");
    writeText(dir.file("renders/take.wav"), "earlier render");
    ASSERT_EQ(0, symlink("renders/take.wav", dir.file("out.wav").c_str()));
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "vsthost", messages)) << messages.str();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out.wav")));
    EXPECT_EQ(40000, readAudio(dir.file("renders/take.wav")).frames());
    // Lists the target's directory and not the link's, since that is where the replaced file
    // lives.
    std::vector<std::string> inRenders;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "renders"))
        inRenders.push_back(entry.path().filename().string());
    EXPECT_EQ((std::vector<std::string>{"take.wav"}), inRenders) << "a temporary file stayed behind";
}

// NaN from the effect lands as 0 in integer output, with every backend (the
// same AudioWriter feeds them), and a warning counts it.
TEST_F(RenderErrors, NaNBecomesSilenceInIntegerOutput) {
    // Counts frames across calls, so the NaNs fall on frames 0, 100, 200 and so on of the file
    // whatever the block size. Over 40000 frames that makes 400, in the left channel only, which
    // is the number the warning must state.
    class NaNEvery100 final : public render::StereoProcessor {
    public:
        void setAsym(float) override {}
        void processFloat(const float* const*, float* const* outputs, int frames) override {
            for (int i = 0; i < frames; ++i, ++frame_) {
                outputs[0][i] = frame_ % 100 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
                outputs[1][i] = 0.5f;
            }
        }
        void processDouble(const double* const*, double* const*, int) override {}

    private:
        long frame_ = 0;
    };
    using audio_file::SampleEncoding;
    for (const SampleEncoding encoding : {SampleEncoding::pcm16, SampleEncoding::pcm24, SampleEncoding::pcm32}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        request.format.encoding = encoding;
        std::ostringstream messages;
        // The factory builds a new processor for each encoding, so the frame count starts at 0
        // again and the warning says 400 each time.
        ASSERT_EQ(0, render::runRender(request, [](const RenderRequest&) { return std::make_unique<NaNEvery100>(); },
                                       "vsthost", messages))
            << messages.str();
        EXPECT_NE(std::string::npos,
                  messages.str().find("warning: the effect gave 400 samples that are not a number (NaN); OUT holds "
                                      "them as 0 (silence)"))
            << messages.str();
        const AudioData output = readAudio(dir.file("out.wav"));
        ASSERT_EQ(40000, output.frames());
        // Steps through just the frames that were NaN; the factor 2 picks the left sample of each
        // interleaved pair.
        for (std::int64_t frame = 0; frame < output.frames(); frame += 100) {
            ASSERT_EQ(0.0, output.doubles[2 * static_cast<std::size_t>(frame)]) << "frame " << frame;
        }
    }
}

// A name as long as file names go still renders, new and over an old file:
// its temporary name is shortened, not refused.
TEST_F(RenderErrors, LongestOutputNameRenders) {
    // 251 + 4 = 255 bytes, the longest name that common Linux filesystems take, so a temporary
    // name made by adding anything to it would be refused.
    const std::string name = std::string(251, 'n') + ".wav";
    request.outputPath = dir.file(name);
    // The first round creates the file and the second finds it there, so both ways of putting the
    // output in place are run with the same name.
    for (const char* round : {"new", "replacing"}) {
        SCOPED_TRACE(round);
        std::ostringstream messages;
        ASSERT_EQ(0, render::runRender(request, coreFactory(), "vsthost", messages)) << messages.str();
        EXPECT_EQ((std::vector<std::string>{"in.wav", name}), dir.names());
        EXPECT_EQ(40000, readAudio(dir.file(name)).frames());
    }
}

// The registry turns these into exit status 2 and a pointer to the help.
TEST(RenderCommand, BadCommandLineIsAUsageError) {
    // PLUGIN and IN are given but OUT is not.
    const std::vector<std::string> twoPaths = {"core", "in.wav"};
    const std::vector<std::string> negativeBlock = {"core", "in.wav", "out.wav", "--block", "-3"};
    // runRender prints its failures and returns 1, but a wrong command line must leave
    // renderCommand as an exception, so that the caller can answer it differently.
    EXPECT_THROW(render::renderCommand(twoPaths, coreFactory(), "vsthost"), command_line::UsageError);
    EXPECT_THROW(render::renderCommand(negativeBlock, coreFactory(), "vsthost"), command_line::UsageError);
}

}  // namespace
}  // namespace tavelmorine::test
