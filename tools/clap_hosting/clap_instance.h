#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "clap_extensions_abi.h"
#include "clap_library.h"
#include "event_lists.h"
#include "host_record.h"

namespace claphost {

// One plug-in instance made by a library's factory and initialised, with
// the extensions it offers. Main-thread calls must come from the thread
// that made the instance; audio-thread calls (start/stop processing,
// reset, process, flush while active) from another one, the host's audio
// thread (AudioThread). Calls out of turn are counted as the host's own
// violations. Destroying stops, deactivates and destroys the plug-in.
// Throws ClapHostError when the factory or init refuses.
class ClapInstance {
public:
    // pluginId empty: the factory's first plug-in.
    explicit ClapInstance(std::shared_ptr<ClapLibrary> library, const std::string& pluginId = "");
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t& plugin() const { return *plugin_; }
    const clap_plugin_descriptor_t& descriptor() const { return *plugin_->desc; }
    HostRecord& host() { return *host_; }

    // Null where the plug-in lacks the extension.
    const clap_plugin_audio_ports_t* audioPorts() const { return audioPorts_; }
    const clap_plugin_params_t* params() const { return params_; }
    const clap_plugin_state_t* state() const { return state_; }
    const clap_plugin_latency_t* latency() const { return latency_; }
    const clap_plugin_tail_t* tail() const { return tail_; }

    // main thread
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool active() const { return active_; }

    // audio thread
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool processing() const { return processing_; }

    // audio thread, processing: one block of two channels, the changes
    // delivered as PARAM_VALUE events in order.
    clap_process_status process(const float* const* inputs, float* const* outputs, std::uint32_t frames,
                                std::span<const ParameterChange> changes = {});
    clap_process_status process(const double* const* inputs, double* const* outputs, std::uint32_t frames,
                                std::span<const ParameterChange> changes = {});

    // Audio thread while active, main thread otherwise.
    void flush(std::span<const ParameterChange> changes);

    // main thread; nullopt when the plug-in refuses or has no state.
    std::optional<std::vector<std::uint8_t>> saveState(std::size_t perCall = SIZE_MAX);
    bool loadState(const std::vector<std::uint8_t>& bytes, std::size_t perCall = SIZE_MAX);
    // main thread; nullopt for an unknown id.
    std::optional<double> parameterValue(clap_id id) const;

    // Called right before and after each call into the plug-in's process,
    // flush and reset, on the calling thread (the real-time monitor's marks).
    using AuditHook = void (*)();
    void setAuditHooks(AuditHook enter, AuditHook leave) {
        enter_ = enter;
        leave_ = leave;
    }

private:
    template <typename Sample>
    clap_process_status processBlock(Sample* const* inputs, Sample* const* outputs, std::uint32_t frames,
                                     std::span<const ParameterChange> changes);
    void requireMainThread(const char* what) const;
    void requireAudioThread(const char* what) const;

    std::shared_ptr<ClapLibrary> library_;
    std::unique_ptr<HostRecord> host_;
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_audio_ports_t* audioPorts_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const clap_plugin_latency_t* latency_ = nullptr;
    const clap_plugin_tail_t* tail_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    std::int64_t steadyTime_ = 0;
    AuditHook enter_ = nullptr;
    AuditHook leave_ = nullptr;
};

}  // namespace claphost
