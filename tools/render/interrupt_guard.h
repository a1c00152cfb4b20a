#pragma once

#include <csignal>

namespace tavelmorine::render {

// While alive, Ctrl-C, SIGTERM and SIGHUP only raise a flag that the render
// loop checks between blocks, so an interrupted render unwinds and removes
// its temporary file instead of dying with it on disk. A plug-in that never
// returns cannot hold the process: a second signal, or (on POSIX) the first
// one after kGraceSeconds, removes the temporary file and ends the process
// by that signal.
class InterruptGuard {
public:
    static constexpr unsigned kGraceSeconds = 3;

    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    bool interrupted() const noexcept;

private:
#if defined(_WIN32)
    using Handler = void (*)(int);
    Handler previous_[2];
#else
    struct sigaction previous_[3];
    struct sigaction previousAlarm_;
#endif
};

}  // namespace tavelmorine::render
