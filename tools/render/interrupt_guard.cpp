#include "interrupt_guard.h"

namespace tavelmorine::render {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

void raiseInterruptFlag(int) { gInterrupted = 1; }

}  // namespace

InterruptGuard::InterruptGuard() {
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = &raiseInterruptFlag;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptGuard::~InterruptGuard() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool InterruptGuard::interrupted() const noexcept { return gInterrupted != 0; }

}  // namespace tavelmorine::render
