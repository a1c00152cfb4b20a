// However a render ends, OUT is either the finished file or as it was, and
// no temporary file stays behind: each ending runs in a child process.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <sstream>

#include "audio_test_files.h"
#include "fatal_signal_cleanup.h"
#include "run_render.h"

namespace tavelmorine::test {
namespace {

using render::RenderRequest;

// Runs `body` in a child process and returns how the child ended.
int statusOfChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    return status;
}

// A plug-in that, after some blocks are on disk, tells the parent through
// `ready` and then dies of `signal` (a crash, an abort, a closed stderr), or
// with signal 0 never returns, telling `ready` again after each signal it sees.
class EndingProcessor final : public render::StereoProcessor {
public:
    EndingProcessor(int signal, int ready) : signal_(signal), ready_(ready) {}
    void setAsym(float) override {}
    void processFloat(const float* const*, float* const* outputs, int frames) override {
        if (++blocks_ == 20) {
            // Held until the wait below, so no signal slips in before it.
            sigset_t held;
            sigset_t open;
            sigemptyset(&held);
            sigaddset(&held, SIGINT);
            sigaddset(&held, SIGTERM);
            sigprocmask(SIG_BLOCK, &held, &open);
            const char byte = 1;
            if (::write(ready_, &byte, 1) != 1) _exit(3);
            if (signal_ != 0) std::raise(signal_);
            for (;;) {
                sigsuspend(&open);
                if (::write(ready_, &byte, 1) != 1) _exit(3);
            }
        }
        for (int i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.25f;
    }
    void processDouble(const double* const*, double* const*, int) override {}

private:
    int signal_;
    int ready_;
    int blocks_ = 0;
};

class RenderEndings : public ::testing::Test {
protected:
    void SetUp() override {
        writeAudio(dir.file("in.wav"), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<float>(2 * 48000, 0.1f));
        writeText(dir.file("out.wav"), "earlier render");
        request.pluginPath = "plug.so";
        request.inputPath = dir.file("in.wav");
        request.outputPath = dir.file("out.wav");
        request.asym = 0.7f;
        request.blockFrames = 256;
    }

    // Starts a render whose plug-in ends with `signal` (0: hangs); `whileHung`
    // runs in the parent once the plug-in has stopped. Returns the child's status.
    int renderEndingWith(int signal, const std::function<void(pid_t)>& whileHung = {}) {
        // A pipe of its own per render: nothing a previous child said is read.
        EXPECT_EQ(0, ::pipe(ready));
        const pid_t child = fork();
        if (child == 0) {
            const int fd = ready[1];
            std::ostringstream messages;
            render::runRender(
                request, [signal, fd](const RenderRequest&) { return std::make_unique<EndingProcessor>(signal, fd); },
                "vsthost", messages);
            _exit(0);
        }
        ::close(ready[1]);  // a child that dies early ends the reads below
        ready[1] = -1;
        char byte = 0;
        EXPECT_EQ(1, ::read(ready[0], &byte, 1));
        if (whileHung) whileHung(child);
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        ::close(ready[0]);
        return status;
    }

    void expectOnlyTheOldOutput() {
        EXPECT_EQ((std::vector<std::string>{"in.wav", "out.wav"}), dir.names()) << "a temporary file stayed behind";
        EXPECT_EQ("earlier render", fileBytes(dir.file("out.wav")));
    }

    TempDirectory dir;
    RenderRequest request;
    int ready[2] = {-1, -1};
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerOwnsFaultSignals = true;
#else
constexpr bool kSanitizerOwnsFaultSignals = false;
#endif

TEST_F(RenderEndings, ProcessKilledBySignalLeavesNothing) {
    const int signals[] = {SIGKILL, SIGQUIT, SIGABRT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE};
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const int status = renderEndingWith(signal);
        // AddressSanitizer may take a fault signal itself, report it and
        // exit; the process still ends as a failure and leaves no file.
        const bool sanitizerEnded = kSanitizerOwnsFaultSignals &&
                                    (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) &&
                                    WIFEXITED(status) && WEXITSTATUS(status) != 0;
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) || sanitizerEnded) << "status " << status;
        expectOnlyTheOldOutput();
    }
}

TEST_F(RenderEndings, HungPluginStillStopsOnOneSignal) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = renderEndingWith(0, [signal](pid_t child) { ::kill(child, signal); });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        expectOnlyTheOldOutput();
    }
}

TEST_F(RenderEndings, HungPluginStopsAtOnceOnASecondSignal) {
    const int status = renderEndingWith(0, [this](pid_t child) {
        ::kill(child, SIGINT);
        char byte = 0;
        EXPECT_EQ(1, ::read(ready[0], &byte, 1));  // the first one was seen, and the plug-in hangs on
        ::kill(child, SIGINT);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    expectOnlyTheOldOutput();
}

// Where the filesystem gives no unnamed files, the temporary file has a
// name; a fatal signal removes it before the process dies.
TEST(FatalSignalCleanup, RemovesTheNamedTemporaryFile) {
    TempDirectory dir;
    const std::string partial = dir.file(".out.wav.partial-test");
    for (const int signal : {SIGQUIT, SIGABRT, SIGPIPE, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = statusOfChild([&] {
            const int fd = ::open(partial.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0 || ::write(fd, "half", 4) != 4) _exit(3);
            render::FatalSignalCleanup cleanup(partial);
            std::raise(signal);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(dir.names().empty()) << "left " << (dir.names().empty() ? "" : dir.names()[0]);
    }
}

}  // namespace
}  // namespace tavelmorine::test
