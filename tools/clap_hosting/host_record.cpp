/*
 * Implements the host side that a plug-in instance calls back into, and keeps a tally of broken
 * calling rules. Each callback finds its record through host_data; those that check the phase note
 * a violation but still carry on, so a misbehaving plug-in can be observed to the end.
 * Audio-thread identity is a per-thread depth raised by AudioCallScope, and the counters are
 * atomic because callbacks may arrive on several threads.
 */
#include "host_record.h"

#include <cstring>

#include "effect_info.h"

namespace claphost {

namespace {

// Local to the thread: reading it never allocates or locks.
thread_local int audioCallDepth = 0;

}  // namespace

const clap_host_log_t HostRecord::kLog = {&HostRecord::log};
const clap_host_thread_check_t HostRecord::kThreadCheck = {&HostRecord::isMainThread, &HostRecord::isAudioThread};

// The constructing thread becomes the main thread for good, so the record has to be made on the
// thread that will make the main-thread calls.
HostRecord::HostRecord() : mainThread_(std::this_thread::get_id()) {
    host_ = clap_host_t{CLAP_VERSION,
                        this,
                        "claphost",
                        tavelmorine::info::kVendorName,  // the host is ours, made with the plug-ins
                        "",
                        tavelmorine::info::kVersionText,
                        &HostRecord::getExtension,
                        &HostRecord::requestRestart,
                        &HostRecord::requestProcess,
                        &HostRecord::requestCallback};
}

bool HostRecord::onAudioThread() { return audioCallDepth > 0; }

std::string HostRecord::firstViolation() const {
    const char* text = firstViolation_.load();
    return text != nullptr ? text : "";
}

void HostRecord::noteViolation(const char* what) {
    violations_.fetch_add(1);
    // The exchange succeeds only while the pointer is null, so later violations raise the count
    // but leave the first text. Only the pointer is stored: the text must outlive the record, as a
    // string literal does.
    const char* none = nullptr;
    firstViolation_.compare_exchange_strong(none, what);
}

HostRecord::AudioCallScope::AudioCallScope(HostRecord& host) : host_(host) {
    if (host_.onMainThread()) host_.noteViolation("host: an audio-thread call made on the main thread");
    // The audio thread is symbolic, but never two at once for one instance.
    if (host_.audioCallers_.fetch_add(1) != 0 && audioCallDepth == 0) {
        host_.noteViolation("host: two threads inside audio-thread calls at once");
    }
    // Raised even after a violation, so that the destructor's decrement always matches.
    ++audioCallDepth;
}

HostRecord::AudioCallScope::~AudioCallScope() {
    --audioCallDepth;
    host_.audioCallers_.fetch_sub(1);
}

HostRecord& HostRecord::from(const clap_host_t* host) { return *static_cast<HostRecord*>(host->host_data); }

void HostRecord::checkCallFromPlugin(const char* what) {
    // create_plugin may not call the host at all.
    if (phase_.load() == InstancePhase::creating) noteViolation(what);
}

// [thread-safe]; not before init.
const void* CLAP_ABI HostRecord::getExtension(const clap_host_t* host, const char* id) {
    HostRecord& self = from(host);
    self.checkCallFromPlugin("plug-in: host get_extension called inside create_plugin");
    // The creating phase is covered by the check above; this one covers the gap between creation
    // and init.
    if (self.phase_.load() == InstancePhase::created) {
        self.noteViolation("plug-in: host get_extension called before init");
    }
    if (id == nullptr) return nullptr;
    // Both records are static, so the pointers stay valid after this host record is gone.
    if (std::strcmp(id, CLAP_EXT_LOG) == 0) return &kLog;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &kThreadCheck;
    return nullptr;
}

void CLAP_ABI HostRecord::requestRestart(const clap_host_t* host) {
    HostRecord& self = from(host);
    self.checkCallFromPlugin("plug-in: request_restart called inside create_plugin");
    self.restartRequests_.fetch_add(1);
}

void CLAP_ABI HostRecord::requestProcess(const clap_host_t* host) {
    // Only the phase is checked; these requests are not counted.
    from(host).checkCallFromPlugin("plug-in: request_process called inside create_plugin");
}

void CLAP_ABI HostRecord::requestCallback(const clap_host_t* host) {
    HostRecord& self = from(host);
    self.checkCallFromPlugin("plug-in: request_callback called inside create_plugin");
    self.callbackRequests_.fetch_add(1);
}

void CLAP_ABI HostRecord::log(const clap_host_t* host, clap_log_severity, const char*) {
    HostRecord& self = from(host);
    self.checkCallFromPlugin("plug-in: log called inside create_plugin");
    self.logMessages_.fetch_add(1);
}

bool CLAP_ABI HostRecord::isMainThread(const clap_host_t* host) { return from(host).onMainThread(); }

// The host argument is not needed, as the depth belongs to the calling thread.
bool CLAP_ABI HostRecord::isAudioThread(const clap_host_t*) { return onAudioThread(); }

}  // namespace claphost
