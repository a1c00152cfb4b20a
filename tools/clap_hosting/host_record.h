#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "clap_extensions_abi.h"
#include "clap_plugin_abi.h"

namespace claphost {

// What the host knows of one instance's life, for the rules on which calls
// a plug-in may make when.
enum class InstancePhase { creating, created, initialised, active, processing };

// The clap_host record handed to one plug-in instance, with the log and
// thread-check extensions. The main thread is the one that made the record;
// the audio thread is whichever thread is inside an audio-thread call
// (AudioCallScope). Every callback is checked against CLAP's thread rules
// and the instance's phase; what breaks them is counted, the first kept as
// text. The callbacks lock nothing and allocate nothing.
class HostRecord {
public:
    HostRecord();
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    const clap_host_t* host() const { return &host_; }

    void setPhase(InstancePhase phase) { phase_.store(phase); }
    InstancePhase phase() const { return phase_.load(); }

    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }
    static bool onAudioThread();

    // Broken rules, by the plug-in's calls into the host or by our own calls
    // into the plug-in (a check case calling from the wrong thread).
    std::uint64_t violations() const { return violations_.load(); }
    std::string firstViolation() const;
    void noteViolation(const char* what);

    std::uint64_t logMessages() const { return logMessages_.load(); }
    std::uint64_t callbackRequests() const { return callbackRequests_.load(); }
    std::uint64_t restartRequests() const { return restartRequests_.load(); }

    // Marks the calling thread as the audio thread for one call.
    class AudioCallScope {
    public:
        explicit AudioCallScope(HostRecord& host);
        ~AudioCallScope();
        AudioCallScope(const AudioCallScope&) = delete;
        AudioCallScope& operator=(const AudioCallScope&) = delete;

    private:
        HostRecord& host_;
    };

private:
    static HostRecord& from(const clap_host_t* host);
    // A plug-in call into the host: allowed in this phase at all?
    void checkCallFromPlugin(const char* what);

    static const void* CLAP_ABI getExtension(const clap_host_t* host, const char* id);
    static void CLAP_ABI requestRestart(const clap_host_t* host);
    static void CLAP_ABI requestProcess(const clap_host_t* host);
    static void CLAP_ABI requestCallback(const clap_host_t* host);
    static void CLAP_ABI log(const clap_host_t* host, clap_log_severity severity, const char* message);
    static bool CLAP_ABI isMainThread(const clap_host_t* host);
    static bool CLAP_ABI isAudioThread(const clap_host_t* host);

    clap_host_t host_;
    std::thread::id mainThread_;
    std::atomic<InstancePhase> phase_{InstancePhase::creating};
    std::atomic<int> audioCallers_{0};
    std::atomic<std::uint64_t> violations_{0};
    std::atomic<const char*> firstViolation_{nullptr};
    std::atomic<std::uint64_t> logMessages_{0};
    std::atomic<std::uint64_t> callbackRequests_{0};
    std::atomic<std::uint64_t> restartRequests_{0};

    static const clap_host_log_t kLog;
    static const clap_host_thread_check_t kThreadCheck;
};

}  // namespace claphost
