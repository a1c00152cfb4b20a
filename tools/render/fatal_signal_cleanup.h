#pragma once

#include <csignal>
#include <string>

namespace tavelmorine::render {

// While alive, a signal that ends the process (SIGQUIT, SIGABRT, SIGPIPE, a
// crash in the plug-in: SIGSEGV, SIGBUS, SIGILL, SIGFPE) first removes the
// named temporary file given, then ends the process by the same signal as it
// would have. Only one may be alive at a time.
class FatalSignalCleanup {
public:
    explicit FatalSignalCleanup(const std::string& temporaryPath);
    ~FatalSignalCleanup();
    FatalSignalCleanup(const FatalSignalCleanup&) = delete;
    FatalSignalCleanup& operator=(const FatalSignalCleanup&) = delete;

    // The file is in place (or gone): a signal from now on removes nothing.
    void release() noexcept;

private:
#if defined(_WIN32)
    using Handler = void (*)(int);
    Handler previous_[4];
#else
    struct sigaction previous_[7];
#endif
};

// Removes the file a FatalSignalCleanup holds, if any; safe in a signal
// handler. For a forced exit (a second Ctrl-C while a plug-in hangs).
void removeTrackedTemporaryFile() noexcept;

}  // namespace tavelmorine::render
