/*
 * Keeps one temporary file's path in static storage, so that a handler for fatal signals can
 * unlink the file before the process dies. The constructor stores the path and installs
 * removeAndDie, the destructor puts the earlier handlers back, and release only stops the
 * tracking. Path and flag are shared by the whole process, so a second guard would overwrite the
 * first one's.
 */
#include "fatal_signal_cleanup.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavelmorine::render {
namespace {

// A fixed buffer: the handler may neither allocate nor take locks.
char gTrackedPath[4096];
volatile std::sig_atomic_t gTracking = 0;

#if defined(_WIN32)
constexpr int kSignals[4] = {SIGABRT, SIGSEGV, SIGILL, SIGFPE};
#else
// The length of this list must match previous_ in the header, here and in the Windows branch, as
// both are indexed up to kSignalCount.
constexpr int kSignals[7] = {SIGQUIT, SIGABRT, SIGPIPE, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
#endif
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);

void removeAndDie(int signal) {
    removeTrackedTemporaryFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void removeTrackedTemporaryFile() noexcept {
    if (!gTracking) return;
    gTracking = 0;
#if defined(_WIN32)
    ::_unlink(gTrackedPath);
#else
    ::unlink(gTrackedPath);
#endif
}

FatalSignalCleanup::FatalSignalCleanup(const std::string& temporaryPath) {
    gTracking = 0;
    // An empty or overlong path is not tracked; the handlers are installed all the same but remove
    // nothing.
    if (!temporaryPath.empty() && temporaryPath.size() < sizeof gTrackedPath) {
        std::memcpy(gTrackedPath, temporaryPath.c_str(), temporaryPath.size() + 1);
        gTracking = 1;
    }
#if defined(_WIN32)
    for (int i = 0; i < kSignalCount; ++i) previous_[i] = std::signal(kSignals[i], &removeAndDie);
#else
    struct sigaction action {};
    action.sa_handler = &removeAndDie;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;  // the re-raised signal must not wait for the handler to return
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &previous_[i]);
#endif
}

FatalSignalCleanup::~FatalSignalCleanup() {
    gTracking = 0;
#if defined(_WIN32)
    for (int i = 0; i < kSignalCount; ++i) std::signal(kSignals[i], previous_[i]);
#else
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
#endif
}

void FatalSignalCleanup::release() noexcept { gTracking = 0; }

}  // namespace tavelmorine::render
