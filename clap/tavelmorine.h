#pragma once

#include <atomic>
#include <cstdint>

#include "clap_extensions_abi.h"
#include "clap_plugin_abi.h"
#include "core/channel_state.h"
#include "core/stereo_seeds.h"

// The asymmetric saturation as a CLAP plug-in: one stereo port in and out,
// one parameter, Asym (id 0), saved as a 4-byte state.
class Tavelmorine {
public:
    // Draws the two noise seeds, left then right, from the C library's rand.
    // The host is kept for later; nothing is asked of it here.
    explicit Tavelmorine(const clap_host_t* host) noexcept;

    // The record handed to the host; its plugin_data leads back here.
    const clap_plugin_t* plugin() const noexcept { return &plugin_; }
    static Tavelmorine* fromPlugin(const clap_plugin_t* plugin) noexcept;

    // main thread
    bool init() noexcept;
    // main thread, inactive: each activation starts the signal state afresh
    // from the seeds drawn at creation; the parameter stays.
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) noexcept;
    void deactivate() noexcept;

    // audio thread
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    clap_process_status process(const clap_process_t& process) noexcept;

    // params; flush: audio thread while active, main thread otherwise,
    // never during process.
    bool getParameterValue(clap_id id, double& value) const noexcept;
    void flush(const clap_input_events_t* events) noexcept;

    // state, main thread
    bool saveState(const clap_ostream_t& stream) const noexcept;
    bool loadState(const clap_istream_t& stream) noexcept;

private:
    void restart() noexcept;
    void applyEvent(const clap_event_header_t& event) noexcept;
    template <typename Sample>
    void processFrames(Sample* const* inputs, Sample* const* outputs, std::uint32_t start,
                       std::uint32_t frames) noexcept;

    clap_plugin_t plugin_;
    const clap_host_t* host_;
    // Written by events (audio thread) and state loads (main thread), read by
    // get_value and by every block; relaxed order suffices for one value.
    std::atomic<float> asym_;
    tavelmorine::StereoSeeds seeds_;
    tavelmorine::ChannelState left_;
    tavelmorine::ChannelState right_;

    static_assert(std::atomic<float>::is_always_lock_free);
};
