#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "fpu_control.h"

namespace check_support {

// The settings a host may call a plug-in under, for the fpu-state cases:
// the defaults, and flush-to-zero with downward rounding.
inline constexpr std::uint64_t kHostModesForCalls[] = {kDefaultModes, kDefaultModes | kFlushResults | kRoundDownward};

// An fpu-state case's record: after each call into the plug-in, whether the
// control settings are still the ones the host set; the first call that
// changed them is kept with what changed.
class FpuWatch {
public:
    // The host's settings for the calls that follow on this thread.
    void hostSets(std::uint64_t modes) {
        writeModeRegister(modes);
        before_ = readFpuControl();
    }
    void note(const char* call) { noteAgainst(call, before_, readFpuControl()); }
    // A call made on another thread, with that thread's settings around it.
    void noteAgainst(const char* call, const FpuControl& before, const FpuControl& after) {
        ++calls_;
        if (after != before && change_.empty()) change_ = std::string(call) + ": " + describeFpuChange(before, after);
    }

    bool unchanged() const { return change_.empty(); }
    // "12 calls under 2 host settings, control settings unchanged", or the change.
    std::string figures() const {
        return std::to_string(calls_) + " calls under " + std::to_string(std::size(kHostModesForCalls)) +
               " host settings" + (change_.empty() ? ", control settings unchanged" : ": " + change_);
    }

private:
    FpuControl before_{};
    int calls_ = 0;
    std::string change_;
};

// Runs `calls(watch, modes)` once under each of kHostModesForCalls, the
// settings set on this thread and in the watch before each run; this
// thread's own settings come back after. Answers the record.
template <typename Calls>
FpuWatch watchUnderHostModes(Calls&& calls) {
    FpuWatch watch;
    const std::uint64_t saved = readModeRegister();
    for (std::uint64_t modes : kHostModesForCalls) {
        watch.hostSets(modes);
        calls(watch, modes);
    }
    writeModeRegister(saved);
    return watch;
}

}  // namespace check_support
