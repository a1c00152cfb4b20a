/*
 * Runs a case in a child process and turns whatever becomes of it into a CaseResult. The child
 * sends its verdict through a pipe, framed by verdictMessage, and the parent picks it out with
 * readVerdict. On POSIX systems the child is a fork that runs the case directly; on Windows it is
 * this program started again for that case. A timeout outranks a verdict, and a whole verdict
 * outranks the exit status, which is explained only when no verdict came. If the pipe or the child
 * cannot be made, the case runs in this process.
 */
#include "case_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "last_call.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace check_support {

namespace {

// A verdict as sent: a start mark, 'p' or 'f', the figures, then a zero
// byte that says the message is whole.
constexpr char kVerdictMark = '\x01';

std::string verdictMessage(const CaseResult& result) {
    std::string message(1, kVerdictMark);
    message += result.passed ? 'p' : 'f';
    message += result.figures;
    // std::string counts an embedded zero in its size, so this byte is sent with the rest.
    message += '\0';
    return message;
}

// The verdict in what a child sent, if it is there whole.
bool readVerdict(const std::string& received, CaseResult& result) {
    // The last mark counts: on Windows the pipe is the child's standard output, so text printed by
    // the case may come before the verdict.
    const std::size_t start = received.rfind(kVerdictMark);
    // The shortest message is mark, letter and zero, 3 bytes. For "ab", mark, "pok", zero, the
    // size is 7 and start is 2, so the figures are the 2 characters from position 4: "ok".
    if (start == std::string::npos || received.size() < start + 3 || received.back() != '\0') return false;
    result = CaseResult{received[start + 1] == 'p', received.substr(start + 2, received.size() - start - 3)};
    return true;
}

std::string secondsWords(double seconds) {
    // %g drops trailing zeros: 60.0 becomes "60" and 0.5 stays "0.5".
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string lastCallTail() { return "; last call into the plug-in: " + lastCallWords(); }

CaseResult timedOut(double seconds) {
    return CaseResult{false, "no answer within " + secondsWords(seconds) + " s, stopped" + lastCallTail()};
}

CaseResult endedByItself(unsigned long status) {
    return CaseResult{false, "the case's process ended by itself with exit status " + std::to_string(status) +
                                 " before answering" + lastCallTail()};
}

// What ended a child, as the system numbers it and in words.
struct NamedEnd {
    unsigned long code;
    const char* name;
};

// " (name)" for the ends in `names`, nothing for others.
template <std::size_t count>
std::string nameInBrackets(unsigned long code, const NamedEnd (&names)[count]) {
    for (const NamedEnd& end : names) {
        if (end.code == code) return std::string(" (") + end.name + ")";
    }
    return {};
}

}  // namespace

CaseResult runCaseHere(const std::function<CaseResult()>& run) {
    try {
        return run();
    } catch (const std::exception& error) {
        return CaseResult{false, std::string("stopped: ") + error.what()};
    }
}

#if defined(_WIN32)

namespace {

constexpr NamedEnd kExceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_BREAKPOINT, "breakpoint"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_IN_PAGE_ERROR, "in-page error"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    {0xC0000409, "stack buffer overrun or fail-fast"},
};

std::string exceptionWords(DWORD code) {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    return text + nameInBrackets(code, kExceptions);
}

std::wstring wide(std::string_view text) {
    return std::wstring(text.begin(), text.end());  // case names are ASCII
}

// Ends the child at once with the exception's code, without an error box or
// a debugger, so the runner reads what happened from the exit status.
LONG WINAPI endWithException(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void sendVerdictToParent(const CaseResult& result) {
    const std::string message = verdictMessage(result);
    std::fflush(stdout);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

void prepareCaseChild() {
    // An error box would hold a crashed child open until the time limit, and the crash would be
    // reported as a timeout.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(&endWithException);
}

CaseResult runCaseInChild(const RunnableCase& checkCase, const RunSettings& settings) {
    if (!settings.startsItselfForCases) return runCaseHere(checkCase.run);
    shareLastCallWithChildren();
    // Cleared before each start, so that a failure message does not quote a call left over from an
    // earlier case.
    clearLastCall();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // The parent reads only after the child has ended, so the child's whole output has to fit in
    // the pipe. Hence the large buffer asked for, 1 << 20 = 1048576 bytes; a child that fills it
    // waits in its write.
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 20)) return runCaseHere(checkCase.run);
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The child gets this process's own command line with the case added, so it opens the same
    // file with the same options.
    std::wstring commandLine = GetCommandLineW();
    commandLine += L" --run-case ";
    commandLine += wide(checkCase.name);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    std::fflush(stdout);
    std::fflush(stderr);
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
    // ReadFile reports the end only once no write handle is left, so keeping this one would leave
    // the read loop below waiting after the child is gone.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return runCaseHere(checkCase.run);
    }
    CloseHandle(child.hThread);
    const double limit = settings.caseTimeLimitSeconds;
    // Adding 0.5 makes the cast round to the nearest millisecond instead of cutting off. Any
    // result but WAIT_OBJECT_0, a failed wait included, is handled as a timeout.
    const DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(limit * 1000.0 + 0.5));
    const bool stopped = waited != WAIT_OBJECT_0;
    if (stopped) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess only starts the ending; the exit status is final once the process
        // handle is signalled.
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    std::string received;
    char buffer[4096];
    DWORD got = 0;
    while (!stopped && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) received.append(buffer, got);
    CloseHandle(readEnd);
    CaseResult result;
    if (stopped) return timedOut(limit);
    // A whole verdict stands even if the process went wrong afterwards, for example while shutting
    // down.
    if (readVerdict(received, result)) return result;
    // Codes from 0xC0000000 up are NTSTATUS errors, such as 0xC0000005 for an access violation.
    // The breakpoint code lies below that range and is tested by itself.
    if (status >= 0xC0000000u || status == 0x80000003u) {
        return CaseResult{false, "the case's process died of " + exceptionWords(status) + lastCallTail()};
    }
    if (status == 3) {
        return CaseResult{false, "the case's process ended with exit status 3 (as abort() ends a Windows program) "
                                 "before answering" + lastCallTail()};
    }
    return endedByItself(status);
}

#else

void sendVerdictToParent(const CaseResult& result) {
    const std::string message = verdictMessage(result);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

// Nothing to prepare: a forked child does not pass through here, and the wait status already tells
// which signal ended it.
void prepareCaseChild() {}

namespace {

// write may take only part of the message, so the rest is sent in further rounds. On an error
// other than an interruption it gives up; the parent then misses the closing zero and readVerdict
// refuses what came.
void writeAll(int fd, const std::string& message) {
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t wrote = write(fd, message.data() + sent, message.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        sent += static_cast<std::size_t>(wrote);
    }
}

constexpr NamedEnd kSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}, {SIGPIPE, "SIGPIPE"},
};

std::string signalWords(int signal) {
    return "signal " + std::to_string(signal) + nameInBrackets(static_cast<unsigned long>(signal), kSignals);
}

}  // namespace

// startsItselfForCases plays no part here: the fork has a copy of the parent's memory, with the
// case and what it refers to, so nothing has to be opened again.
CaseResult runCaseInChild(const RunnableCase& checkCase, const RunSettings& settings) {
    shareLastCallWithChildren();
    clearLastCall();
    int channel[2];
    if (pipe(channel) != 0) return runCaseHere(checkCase.run);
    // Nothing buffered may be written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return runCaseHere(checkCase.run);
    }
    if (child == 0) {
        close(channel[0]);
        writeAll(channel[1], verdictMessage(runCaseHere(checkCase.run)));
        // No exit handlers nor static destructors: they belong to the parent.
        _exit(0);
    }
    // With the parent's copy closed, the child holds the write end, and its death without a
    // verdict shows up as end of file at once instead of at the time limit.
    close(channel[1]);
    std::string received;
    bool stopped = false;
    const double limit = settings.caseTimeLimitSeconds;
    // One deadline covers all reads, so a child that sends its answer in pieces gains no time:
    // with a limit of 60 s and data at 45 s, the next poll waits 15 s at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Has to stop here because poll takes a negative timeout as no limit at all. The cast cuts
        // off fractions, so less than 1 ms left counts as none.
        if (left.count() <= 0) {
            stopped = true;
            break;
        }
        pollfd watched{channel[0], POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            stopped = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // 0 means the write end is closed: the child has finished or died, and the verdict or the
        // wait status tells which.
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    // Must come before waitpid, which would otherwise wait for a child that may never end.
    if (stopped) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    CaseResult result;
    if (stopped) return timedOut(limit);
    if (readVerdict(received, result)) return result;
    // A crash on a bad address reads "signal 11 (SIGSEGV)" on Linux.
    if (WIFSIGNALED(status)) {
        return CaseResult{false, "the case's process died of " + signalWords(WTERMSIG(status)) + lastCallTail()};
    }
    if (WIFEXITED(status)) return endedByItself(static_cast<unsigned long>(WEXITSTATUS(status)));
    return CaseResult{false, "the case's process ended without answering" + lastCallTail()};
}

#endif

}  // namespace check_support
