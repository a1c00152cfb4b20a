#pragma once

#include <exception>
#include <thread>

namespace vsthost::check {

// Runs work on a thread of its own and waits for it; what it throws is
// thrown here, in the caller's thread, instead of ending the program.
template <typename Work>
void onNewThread(Work work) {
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vsthost::check
