/*
 * Counts each call from a plug-in, then answers it. The version and the counters are shared by all
 * instances in the process, and atomics let any thread touch them without a lock.
 */
#include "host_callback.h"

#include <array>
#include <atomic>

namespace vsthost {

namespace {

std::atomic<VstIntPtr> versionAnswer{kVstVersion};
// Opcodes above the table's end share its last slot.
constexpr std::size_t kCountedOpcodes = 64;
std::array<std::atomic<std::uint64_t>, kCountedOpcodes> callCounts{};

// Negative opcodes land in the last slot too: -1, 63 and 1000 all count in slot 63, and asking for
// any of them gives their sum.
std::size_t countSlot(VstInt32 opcode) {
    if (opcode < 0 || static_cast<std::size_t>(opcode) >= kCountedOpcodes) return kCountedOpcodes - 1;
    return static_cast<std::size_t>(opcode);
}

}  // namespace

VstIntPtr hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/,
                       float /*opt*/) {
    // Relaxed order is enough, as no other data is published through the counters.
    callCounts[countSlot(opcode)].fetch_add(1, std::memory_order_relaxed);
    if (opcode == audioMasterVersion) return versionAnswer.load(std::memory_order_relaxed);
    return 0;
}

void setHostVersionAnswer(VstIntPtr version) { versionAnswer.store(version, std::memory_order_relaxed); }
VstIntPtr hostVersionAnswer() { return versionAnswer.load(std::memory_order_relaxed); }

std::uint64_t hostCallCount(VstInt32 opcode) { return callCounts[countSlot(opcode)].load(std::memory_order_relaxed); }

void resetHostCallCounts() {
    for (auto& count : callCounts) count.store(0, std::memory_order_relaxed);
}

}  // namespace vsthost
