#include "audited_effect.h"

#include <bit>
#include <mutex>

#include "fpu_control.h"
#include "host_callback.h"
#include "host_error.h"
#include "realtime_monitor.h"
#include "stack_check.h"

namespace vsthost::check {

namespace {

std::atomic<std::uint64_t> calls{0};
std::atomic<std::uint64_t> fpuChanges{0};
std::atomic<std::uint64_t> stackMismatches{0};
std::atomic<std::uint64_t> hostCallsInProcess{0};
std::atomic<std::uint64_t> hostCalls{0};
std::atomic<bool> processing{false};
// The first description of each kind is written once, by whoever saw it.
std::mutex descriptionLock;
std::string firstFpuChange;
std::string firstStackMismatch;

void describeOnce(std::string& description, const std::string& text) {
    std::lock_guard<std::mutex> guard(descriptionLock);
    if (description.empty()) description = text;
}

}  // namespace

CallAudit callAudit() {
    CallAudit audit;
    audit.calls = calls;
    audit.fpuChanges = fpuChanges;
    audit.stackMismatches = stackMismatches;
    audit.hostCallDepthMismatches = hostCallbackDepthMismatches();
    audit.hostCallsInProcess = hostCallsInProcess;
    audit.hostCalls = hostCalls;
    std::lock_guard<std::mutex> guard(descriptionLock);
    audit.firstFpuChange = firstFpuChange;
    audit.firstStackMismatch = firstStackMismatch;
    return audit;
}

void resetCallAudit() {
    calls = 0;
    fpuChanges = 0;
    stackMismatches = 0;
    hostCallsInProcess = 0;
    hostCalls = 0;
    resetHostCallbackDepths();
    std::lock_guard<std::mutex> guard(descriptionLock);
    firstFpuChange.clear();
    firstStackMismatch.clear();
}

}  // namespace vsthost::check

// The host callback the audited instances get: counts, then answers as the
// host's ordinary callback does. Any thread.
extern "C" VST_HOST_ENTRY VstIntPtr VSTCALLBACK vsthostAuditedHostCallback(AEffect* effect, VstInt32 opcode,
                                                                            VstInt32 index, VstIntPtr value,
                                                                            void* ptr, float opt) {
    using namespace vsthost::check;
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

struct CallOutcome {
    std::uint64_t integer = 0;
    float floating = 0.0f;
};

// Calls function(arguments...) with the audit around it. On 32-bit Windows
// the call goes through the stack-checking thunk; elsewhere it is a plain
// call of the right type.
template <typename Result, typename... Arguments>
CallOutcome auditedCall(const char* what, Result(VSTCALLBACK* function)(Arguments...), bool isProcess,
                        Arguments... arguments) {
    CallOutcome outcome;
    calls.fetch_add(1, std::memory_order_relaxed);
    const FpuControl before = readFpuControl();
    if (isProcess) {
        processing.store(true, std::memory_order_relaxed);
        enterAuditedCall();
    }
#if defined(_WIN32) && !defined(_WIN64)
    const std::uint32_t words[] = {word(arguments)...};
    StackRecord record;
    // Host-callback depths are measured from the thunk's own call.
    noteOuterCall(reinterpret_cast<const void*>(function), &record.before);
    outcome.integer = vsthostStackCheckedCall(reinterpret_cast<const void*>(function), words, sizeof...(Arguments),
                                              &record, std::is_same_v<Result, float> ? 1u : 0u);
    noteOuterCallDone();
    outcome.floating = record.floatResult;
    if (record.before != record.after) {
        stackMismatches.fetch_add(1, std::memory_order_relaxed);
        describeOnce(firstStackMismatch, std::string(what) + " moved the stack pointer by " +
                                             std::to_string(static_cast<std::int32_t>(record.after - record.before)) +
                                             " bytes (the callee popped its arguments: not cdecl)");
    }
#else
    if constexpr (std::is_same_v<Result, void>) {
        function(arguments...);
    } else if constexpr (std::is_same_v<Result, float>) {
        outcome.floating = function(arguments...);
    } else if constexpr (std::is_pointer_v<Result>) {
        outcome.integer = reinterpret_cast<std::uintptr_t>(function(arguments...));
    } else {
        outcome.integer = static_cast<std::uint64_t>(function(arguments...));
    }
#endif
    if (isProcess) {
        leaveAuditedCall();
        processing.store(false, std::memory_order_relaxed);
    }
    const FpuControl after = readFpuControl();
    if (!(before == after)) {
        fpuChanges.fetch_add(1, std::memory_order_relaxed);
        describeOnce(firstFpuChange, std::string(what) + ": " + describeFpuChange(before, after));
        // Put the host's settings back so one fault is reported once, not
        // as a change in every later call.
        _mm_setcsr((_mm_getcsr() & ~kMxcsrControlBits) | before.mxcsr);
        const std::uint16_t x87 = before.x87;
        asm volatile("fldcw %0" : : "m"(x87));
    }
    return outcome;
}

}  // namespace

AEffect* createUnaudited(const PluginLibrary& library) { return library.entry()(hostCallback); }

AuditedEffect::AuditedEffect(const PluginLibrary& library) {
    attachRealtimeMonitor(reinterpret_cast<const void*>(library.entry()));
    const CallOutcome created = auditedCall("the entry point", library.entry(), false, auditedCallback());
    effect_ = reinterpret_cast<AEffect*>(static_cast<std::uintptr_t>(created.integer));
    if (effect_ == nullptr) throw HostError(library.path() + ": the entry point returned no effect");
    if (effect_->magic != kEffectMagic) {
        effect_ = nullptr;
        throw HostError(library.path() + " is not a VST 2.4 plug-in: its entry point returned a record without "
                                         "the VST mark");
    }
    dispatch(effOpen);
}

AuditedEffect::~AuditedEffect() { close(); }

VstIntPtr AuditedEffect::close() {
    if (effect_ == nullptr) return 0;
    AEffect* effect = effect_;
    effect_ = nullptr;
    const CallOutcome answer = auditedCall("effClose", effect->dispatcher, false, effect, VstInt32{effClose},
                                           VstInt32{0}, VstIntPtr{0}, static_cast<void*>(nullptr), 0.0f);
    return static_cast<VstIntPtr>(answer.integer);
}

VstIntPtr AuditedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    const std::string what = "dispatcher opcode " + std::to_string(opcode);
    const CallOutcome answer = auditedCall(what.c_str(), effect_->dispatcher, false, effect_, opcode, index, value,
                                           ptr, opt);
    return static_cast<VstIntPtr>(answer.integer);
}

void AuditedEffect::setParameter(VstInt32 index, float value) {
    auditedCall("setParameter", effect_->setParameter, false, effect_, index, value);
}

float AuditedEffect::getParameter(VstInt32 index) {
    return auditedCall("getParameter", effect_->getParameter, false, effect_, index).floating;
}

void AuditedEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    auditedCall("processReplacing", effect_->processReplacing, true, effect_, inputs, outputs, frames);
}

void AuditedEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) {
    auditedCall("processDoubleReplacing", effect_->processDoubleReplacing, true, effect_, inputs, outputs, frames);
}

void AuditedEffect::start(float sampleRate, VstInt32 maxBlockSize) {
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, maxBlockSize);
    dispatch(effMainsChanged, 0, 1);
}

}  // namespace vsthost::check
