/*
 * Calls a plug-in's functions with measurements around each call and keeps running totals of what
 * they showed. The methods of CheckerAudit go through auditedCall, which notes the call, reads the
 * floating-point settings, makes the call and compares afterwards. Calls the plug-in makes back to
 * the host are counted in vsthostAuditedHostCallback, often while the outer call is still running.
 * Both write the same file-wide counters, so the totals span all instances until resetAuditFigures
 * clears them.
 */
#include "checker_audit.h"

#include <atomic>
#include <bit>
#include <mutex>
#include <type_traits>

#include "fpu_control.h"
#include "host_callback.h"
#include "last_call.h"
#include "realtime_monitor.h"
#include "stack_check.h"

namespace vsthost::check {

namespace {

std::atomic<std::uint64_t> calls{0};
std::atomic<std::uint64_t> fpuChanges{0};
std::atomic<std::uint64_t> stackMismatches{0};
std::atomic<std::uint64_t> hostCallsInProcess{0};
std::atomic<std::uint64_t> hostCalls{0};
// True while a process callback is running; the host callback reads it to decide whether its call
// also counts as one made during processing.
std::atomic<bool> processing{false};
std::atomic<bool> watchingEveryCall{false};
// The first description of each kind is written once, by whoever saw it.
std::mutex descriptionLock;
// Both strings are guarded by descriptionLock. Empty means nothing has been described yet, so
// clearing them lets the next event be recorded.
std::string firstFpuChange;
std::string firstStackMismatch;

// The test and the write share one lock, so two threads cannot both find the description empty and
// overwrite each other.
void describeOnce(std::string& description, const std::string& text) {
    std::lock_guard<std::mutex> guard(descriptionLock);
    if (description.empty()) description = text;
}

}  // namespace

// The counters are read one after another, not as one snapshot; figures taken while calls are
// running may not agree with each other.
AuditFigures auditFigures() {
    AuditFigures figures;
    figures.calls = calls;
    figures.fpuChanges = fpuChanges;
    figures.stackMismatches = stackMismatches;
    figures.hostCallDepthMismatches = hostCallbackDepthMismatches();
    figures.hostCallsInProcess = hostCallsInProcess;
    figures.hostCalls = hostCalls;
    std::lock_guard<std::mutex> guard(descriptionLock);
    figures.firstFpuChange = firstFpuChange;
    figures.firstStackMismatch = firstStackMismatch;
    return figures;
}

void resetAuditFigures() {
    calls = 0;
    fpuChanges = 0;
    stackMismatches = 0;
    hostCallsInProcess = 0;
    hostCalls = 0;
    // The depth mismatches are counted outside this file and need their own reset, or old ones
    // would show up in the next figures.
    resetHostCallbackDepths();
    std::lock_guard<std::mutex> guard(descriptionLock);
    firstFpuChange.clear();
    firstStackMismatch.clear();
}

WatchEveryCall::WatchEveryCall() { watchingEveryCall = true; }
WatchEveryCall::~WatchEveryCall() { watchingEveryCall = false; }

}  // namespace vsthost::check

// The host callback the audited instances get: counts, then answers as the
// host's ordinary callback does. Any thread.
extern "C" VST_HOST_ENTRY VstIntPtr VSTCALLBACK vsthostAuditedHostCallback(AEffect* effect, VstInt32 opcode,
                                                                           VstInt32 index, VstIntPtr value, void* ptr,
                                                                           float opt) {
    using namespace vsthost::check;
    // Relaxed order is enough here: these are plain tallies, and no other data is published
    // through them.
    hostCalls.fetch_add(1, std::memory_order_relaxed);
    if (processing.load(std::memory_order_relaxed)) hostCallsInProcess.fetch_add(1, std::memory_order_relaxed);
    return vsthost::hostCallback(effect, opcode, index, value, ptr, opt);
}

namespace vsthost::check {

namespace {

audioMasterCallback auditedCallback() {
#if defined(_WIN32) && !defined(_WIN64)
    return reinterpret_cast<audioMasterCallback>(&vsthostHostCallbackThunk);
#else
    return &vsthostAuditedHostCallback;
#endif
}

// Which call, for reports; put into words only when something is reported.
struct CallName {
    const char* name;
    VstInt32 opcode = 0;
    bool isDispatch = false;
    std::string words() const {
        // Builds strings and so allocates; auditedCall uses it only after watching has stopped.
        // Opcode 12 of the dispatcher reads "dispatcher opcode 12".
        return isDispatch ? std::string(name) + " opcode " + std::to_string(opcode) : std::string(name);
    }
};

// Turns one argument into the 32-bit stack slot it fills in a 32-bit call. A float must keep its
// bits: 0.5f becomes 0x3F000000, where a numeric cast would give 0. An argument wider than 32 bits
// would lose its upper half, so this fits only the 32-bit path.
template <typename Value>
std::uint32_t word(Value value) {
    if constexpr (std::is_same_v<Value, float>) {
        return std::bit_cast<std::uint32_t>(value);
    } else if constexpr (std::is_pointer_v<Value>) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    } else {
        return static_cast<std::uint32_t>(value);
    }
}

// The caller reads the field that matches the function's return type; for a void function neither
// means anything.
struct CallOutcome {
    std::uint64_t integer = 0;
    float floating = 0.0f;
};

// Calls function(arguments...) with the audit around it. On 32-bit Windows
// the call goes through the stack-checking thunk; elsewhere it is a plain
// call of the right type. Nothing between watching and the call allocates.
template <typename Result, typename... Arguments>
CallOutcome auditedCall(const CallName& call, Result(VSTCALLBACK* function)(Arguments...), bool isProcess,
                        Arguments... arguments) {
    CallOutcome outcome;
    // Noted before the call, so the name is already set if the call never returns. Anything but
    // the dispatcher passes -1 as its opcode.
    check_support::noteLastCall(call.name, call.isDispatch ? call.opcode : -1);
    calls.fetch_add(1, std::memory_order_relaxed);
    const check_support::FpuControl before = check_support::readFpuControl();
    const bool watched = isProcess || watchingEveryCall.load(std::memory_order_relaxed);
    if (isProcess) processing.store(true, std::memory_order_relaxed);
    // Watching starts last and stops first, so it encloses as little of the audit's own work as
    // possible.
    if (watched) realtime_monitor::startWatching();
#if defined(_WIN32) && !defined(_WIN64)
    const std::uint32_t words[] = {word(arguments)...};
    StackRecord record;
    // Host-callback depths are measured from the thunk's own call.
    noteOuterCall(reinterpret_cast<const void*>(function), &record.before);
    // The last argument tells the thunk that the result is a float: in 32-bit cdecl that comes
    // back in an x87 register, not in EAX with the integers and pointers.
    outcome.integer = vsthostStackCheckedCall(reinterpret_cast<const void*>(function), words, sizeof...(Arguments),
                                              &record, std::is_same_v<Result, float> ? 1u : 0u);
    noteOuterCallDone();
    outcome.floating = record.floatResult;
#else
    if constexpr (std::is_same_v<Result, void>) {
        function(arguments...);
    } else if constexpr (std::is_same_v<Result, float>) {
        outcome.floating = function(arguments...);
    } else if constexpr (std::is_pointer_v<Result>) {
        outcome.integer = reinterpret_cast<std::uintptr_t>(function(arguments...));
    } else {
        // A negative answer is sign-extended to 64 bits, and the cast in dispatch turns it back:
        // -1 stays -1.
        outcome.integer = static_cast<std::uint64_t>(function(arguments...));
    }
#endif
    if (watched) realtime_monitor::stopWatching();
    if (isProcess) processing.store(false, std::memory_order_relaxed);
#if defined(_WIN32) && !defined(_WIN64)
    // The caller cleans the stack under cdecl, so the pointer must be where it was. If the callee
    // pops the dispatcher's six 4-byte arguments instead, the difference is 24.
    if (record.before != record.after) {
        stackMismatches.fetch_add(1, std::memory_order_relaxed);
        describeOnce(firstStackMismatch, call.words() + " moved the stack pointer by " +
                                             std::to_string(static_cast<std::int32_t>(record.after - record.before)) +
                                             " bytes (the callee popped its arguments: not cdecl)");
    }
#endif
    const check_support::FpuControl after = check_support::readFpuControl();
    if (!(before == after)) {
        fpuChanges.fetch_add(1, std::memory_order_relaxed);
        describeOnce(firstFpuChange, call.words() + ": " + check_support::describeFpuChange(before, after));
        // Puts back the settings from before the call, so the checker's own code and the next call
        // do not run under the plug-in's.
        check_support::restoreFpuControl(before);
    }
    return outcome;
}

class CheckerAudit final : public AuditHook {
public:
    AEffect* create(VstPluginMainProc entry) override {
        // Attached before the entry point runs, so the monitor is already in place for the first
        // call into the plug-in.
        realtime_monitor::attach(reinterpret_cast<const void*>(entry));
        const CallOutcome created = auditedCall(CallName{"the entry point"}, entry, false, auditedCallback());
        // The pointer travelled as an integer and comes back unchanged; a null from the entry
        // point stays null for the caller to handle.
        return reinterpret_cast<AEffect*>(static_cast<std::uintptr_t>(created.integer));
    }

    VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override {
        // The effect and its function pointer are used unchecked here and in the methods below, so
        // both must be valid.
        const CallOutcome answer = auditedCall(CallName{"dispatcher", opcode, true}, effect->dispatcher, false, effect,
                                               opcode, index, value, ptr, opt);
        return static_cast<VstIntPtr>(answer.integer);
    }

    void setParameter(AEffect* effect, VstInt32 index, float value) override {
        auditedCall(CallName{"setParameter"}, effect->setParameter, false, effect, index, value);
    }

    float getParameter(AEffect* effect, VstInt32 index) override {
        return auditedCall(CallName{"getParameter"}, effect->getParameter, false, effect, index).floating;
    }

    void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) override {
        // Passing true raises the processing flag and turns on watching, whether or not a
        // WatchEveryCall is alive.
        auditedCall(CallName{"processReplacing"}, effect->processReplacing, true, effect, inputs, outputs, frames);
    }

    void processDoubleReplacing(AEffect* effect, double** inputs, double** outputs, VstInt32 frames) override {
        auditedCall(CallName{"processDoubleReplacing"}, effect->processDoubleReplacing, true, effect, inputs, outputs,
                    frames);
    }
};

}  // namespace

AuditHook& checkerAudit() {
    // One hook serves every instance. It is built on first use, which C++ makes thread-safe, and
    // adds no data members; its results live in the file-wide counters.
    static CheckerAudit audit;
    return audit;
}

}  // namespace vsthost::check
