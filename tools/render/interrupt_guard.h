#pragma once

#include <csignal>

namespace tavelmorine::render {

// While alive, Ctrl-C, SIGTERM and SIGHUP only raise a flag that the render
// loop checks between blocks, so an interrupted render unwinds and removes
// its temporary file instead of dying with it on disk.
class InterruptGuard {
public:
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
#endif
};

}  // namespace tavelmorine::render
