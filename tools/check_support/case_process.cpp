#include "case_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "last_call.h"

#if !defined(_WIN32)
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace check_support {

CaseResult runCaseHere(const std::function<CaseResult()>& run) {
    try {
        return run();
    } catch (const std::exception& error) {
        return CaseResult{false, std::string("stopped: ") + error.what()};
    }
}

#if defined(_WIN32)

CaseResult runCaseInChild(const std::function<CaseResult()>& run, double /*timeLimitSeconds*/) {
    return runCaseHere(run);
}

#else

namespace {

// The verdict on the pipe: 'p' or 'f', the figures, then a zero byte that
// says the message is whole.
void sendVerdict(int fd, const CaseResult& result) {
    std::string message(1, result.passed ? 'p' : 'f');
    message += result.figures;
    message += '\0';
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t wrote = write(fd, message.data() + sent, message.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        sent += static_cast<std::size_t>(wrote);
    }
}

std::string signalWords(int signal) {
    const char* name = nullptr;
    switch (signal) {
        case SIGSEGV: name = "SIGSEGV"; break;
        case SIGABRT: name = "SIGABRT"; break;
        case SIGBUS: name = "SIGBUS"; break;
        case SIGFPE: name = "SIGFPE"; break;
        case SIGILL: name = "SIGILL"; break;
        case SIGTRAP: name = "SIGTRAP"; break;
        case SIGKILL: name = "SIGKILL"; break;
        case SIGTERM: name = "SIGTERM"; break;
        case SIGPIPE: name = "SIGPIPE"; break;
        default: break;
    }
    return "signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : std::string());
}

std::string secondsWords(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

CaseResult runCaseInChild(const std::function<CaseResult()>& run, double timeLimitSeconds) {
    shareLastCallWithChildren();
    clearLastCall();
    int channel[2];
    if (pipe(channel) != 0) return runCaseHere(run);
    // Nothing buffered may be written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return runCaseHere(run);
    }
    if (child == 0) {
        close(channel[0]);
        sendVerdict(channel[1], runCaseHere(run));
        // No exit handlers nor static destructors: they belong to the parent.
        _exit(0);
    }
    close(channel[1]);
    std::string received;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd watched{channel[0], POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut && received.size() >= 2 && received.back() == '\0') {
        return CaseResult{received.front() == 'p', received.substr(1, received.size() - 2)};
    }
    const std::string last = "; last call into the plug-in: " + lastCallWords();
    if (timedOut) return CaseResult{false, "no answer within " + secondsWords(timeLimitSeconds) + " s, stopped" + last};
    if (WIFSIGNALED(status)) return CaseResult{false, "the case's process died of " + signalWords(WTERMSIG(status)) + last};
    if (WIFEXITED(status)) {
        return CaseResult{false, "the case's process ended by itself with exit status " +
                                     std::to_string(WEXITSTATUS(status)) + " before answering" + last};
    }
    return CaseResult{false, "the case's process ended without answering" + last};
}

#endif

}  // namespace check_support
