#include "interrupt_guard.h"

namespace tavelmorine::render {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void raiseInterruptFlag(int signal) {
    gInterrupted = 1;
#if defined(_WIN32)
    // The C library resets a handler once it has run.
    std::signal(signal, &raiseInterruptFlag);
#else
    (void)signal;
#endif
}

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
#endif
}

InterruptGuard::~InterruptGuard() {
#if defined(_WIN32)
    for (int i = 0; i < 2; ++i) std::signal(kSignals[i], previous_[i]);
#else
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
#endif
}

bool InterruptGuard::interrupted() const noexcept { return gInterrupted != 0; }

}  // namespace tavelmorine::render
