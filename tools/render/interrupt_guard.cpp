#include "interrupt_guard.h"

#include "fatal_signal_cleanup.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace tavelmorine::render {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;  // the signal that asked, or 0

// The render did not stop in time (a plug-in that never returns): remove
// the temporary file and end as the signal would have without the guard.
void stopNow(int signal) {
    removeTrackedTemporaryFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void raiseInterruptFlag(int signal) {
    if (gInterrupted) {
        stopNow(gInterrupted);  // asked twice
        return;
    }
    gInterrupted = signal;
#if defined(_WIN32)
    // The C library resets a handler once it has run.
    std::signal(signal, &raiseInterruptFlag);
#else
    ::alarm(InterruptGuard::kGraceSeconds);
#endif
}

#if !defined(_WIN32)
void graceOver(int) {
    if (gInterrupted) stopNow(gInterrupted);
}
#endif

#if defined(_WIN32)
constexpr int kSignals[2] = {SIGINT, SIGTERM};
#else
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
#endif

}  // namespace

InterruptGuard::InterruptGuard() {
    gInterrupted = 0;
#if defined(_WIN32)
    for (int i = 0; i < 2; ++i) previous_[i] = std::signal(kSignals[i], &raiseInterruptFlag);
#else
    struct sigaction action {};
    action.sa_handler = &raiseInterruptFlag;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
    action.sa_handler = &graceOver;
    sigaction(SIGALRM, &action, &previousAlarm_);
#endif
}

InterruptGuard::~InterruptGuard() {
#if defined(_WIN32)
    for (int i = 0; i < 2; ++i) std::signal(kSignals[i], previous_[i]);
#else
    ::alarm(0);
    sigaction(SIGALRM, &previousAlarm_, nullptr);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
#endif
}

bool InterruptGuard::interrupted() const noexcept { return gInterrupted != 0; }

}  // namespace tavelmorine::render
