/*
 * Drives one CLAP plug-in through its life: create, init, activate, start processing, process
 * blocks, and the same way back. Two flags hold the nested states, and the host record's phase is
 * moved along with them. Calls made on the wrong thread or out of turn are noted as violations but
 * still go ahead, so a caller sees the plug-in's real answer. Parameter changes reach the plug-in
 * as event lists built for the one call that uses them.
 */
#include "clap_instance.h"

#include <type_traits>

#include "clap_host_error.h"
#include "memory_streams.h"

namespace claphost {

namespace {

// Runs one call into the plug-in between the audit marks.
template <typename Call>
auto audited(ClapInstance::AuditHook enter, ClapInstance::AuditHook leave, Call call) {
    // The hooks enclose the plug-in's call and nothing else. A result is held in a local so that
    // the leave hook runs before it is returned; a void call has nothing to hold and needs its own
    // branch.
    if (enter != nullptr) enter();
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        if (leave != nullptr) leave();
    } else {
        auto result = call();
        if (leave != nullptr) leave();
        return result;
    }
}

// Active and processing, the two nested states, are entered and left alike:
// entered when the plug-in's call answers true, left by a call that cannot
// refuse; the host's record follows each change.
template <typename Call>
bool enter(bool& state, HostRecord& host, InstancePhase phase, Call call) {
    // A state already entered answers true without a call. Activating at 44100 and then at 48000
    // without deactivating therefore leaves the plug-in at 44100.
    if (state) return true;
    state = call();
    if (state) host.setPhase(phase);
    return state;
}

template <typename Call>
void leave(bool& state, HostRecord& host, InstancePhase phase, Call call) {
    // Leaving a state that is not held makes no call, so stopping or deactivating twice is
    // harmless to the record.
    if (!state) return;
    call();
    state = false;
    host.setPhase(phase);
}

}  // namespace

ClapInstance::ClapInstance(std::shared_ptr<ClapLibrary> library, const std::string& pluginId)
    : library_(std::move(library)), host_(std::make_unique<HostRecord>()) {
    const clap_plugin_factory_t& factory = library_->factory();
    std::string id = pluginId;
    // With no id given, the factory's descriptor at index 0 supplies one; an empty factory or a
    // descriptor without an id ends in the exception.
    if (id.empty()) {
        const clap_plugin_descriptor_t* first =
            factory.get_plugin_count(&factory) > 0 ? factory.get_plugin_descriptor(&factory, 0) : nullptr;
        if (first == nullptr || first->id == nullptr) throw ClapHostError(library_->path() + " lists no plug-in");
        id = first->id;
    }
    // Set before the call, because the plug-in is handed the host here and may already call back
    // into it. The later phases are set once their step has succeeded.
    host_->setPhase(InstancePhase::creating);
    plugin_ = factory.create_plugin(&factory, host_->host(), id.c_str());
    if (plugin_ == nullptr) throw ClapHostError(library_->path() + ": the factory made no plug-in " + id);
    host_->setPhase(InstancePhase::created);
    if (!plugin_->init(plugin_)) {
        // A constructor that throws gets no destructor call, so the plug-in has to be destroyed
        // here.
        plugin_->destroy(plugin_);
        throw ClapHostError(library_->path() + ": plug-in " + id + " refused init");
    }
    host_->setPhase(InstancePhase::initialised);
    // Extensions may be asked for only once init has succeeded. A missing one stays null, and the
    // methods that use params_ or state_ check for that.
    audioPorts_ = static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    params_ = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    latency_ = static_cast<const clap_plugin_latency_t*>(plugin_->get_extension(plugin_, CLAP_EXT_LATENCY));
    tail_ = static_cast<const clap_plugin_tail_t*>(plugin_->get_extension(plugin_, CLAP_EXT_TAIL));
}

ClapInstance::~ClapInstance() {
    // stop_processing belongs to the audio thread; at the end a host that
    // has no audio thread left calls it from here.
    if (processing_) plugin_->stop_processing(plugin_);
    // The states are undone from the inside out: processing, then active, then the plug-in itself.
    if (active_) plugin_->deactivate(plugin_);
    // The members are released after this body, host_ before library_, so both the host record and
    // this instance's hold on the library outlast the destroy call.
    plugin_->destroy(plugin_);
}

// Only notes the violation; the caller carries on with its call.
void ClapInstance::requireMainThread(const char* what) const {
    if (!host_->onMainThread()) host_->noteViolation(what);
}

void ClapInstance::requireAudioThread(const char* what) const {
    if (!HostRecord::onAudioThread()) host_->noteViolation(what);
}

bool ClapInstance::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    requireMainThread("host: activate off the main thread");
    return enter(active_, *host_, InstancePhase::active,
                 [&] { return plugin_->activate(plugin_, sampleRate, minFrames, maxFrames); });
}

void ClapInstance::deactivate() {
    requireMainThread("host: deactivate off the main thread");
    leave(active_, *host_, InstancePhase::initialised, [&] {
        // Checked inside the call, so it counts only when the plug-in really is active and about
        // to be deactivated.
        if (processing_) host_->noteViolation("host: deactivate while processing");
        plugin_->deactivate(plugin_);
    });
}

bool ClapInstance::startProcessing() {
    HostRecord::AudioCallScope scope(*host_);
    if (!active_) host_->noteViolation("host: start_processing while inactive");
    // When the plug-in refuses, processing_ stays false and the phase does not move.
    return enter(processing_, *host_, InstancePhase::processing, [&] { return plugin_->start_processing(plugin_); });
}

void ClapInstance::stopProcessing() {
    HostRecord::AudioCallScope scope(*host_);
    // Goes back to active, not to initialised: the plug-in can start processing again without a
    // new activation.
    leave(processing_, *host_, InstancePhase::active, [&] { plugin_->stop_processing(plugin_); });
}

void ClapInstance::reset() {
    HostRecord::AudioCallScope scope(*host_);
    if (!active_) host_->noteViolation("host: reset while inactive");
    audited(enter_, leave_, [&] { plugin_->reset(plugin_); });
}

template <typename Sample>
clap_process_status ClapInstance::processBlock(Sample* const* inputs, Sample* const* outputs, std::uint32_t frames,
                                               std::span<const ParameterChange> changes) {
    const InputEventList in(changes);
    OutputEventList out;
    clap_audio_buffer_t input{};
    clap_audio_buffer_t output{};
    input.channel_count = 2;
    output.channel_count = 2;
    // The sample type picks which pointer is filled; the other stays null from the empty
    // initialiser, which tells the plug-in the width of the block. The casts are needed because
    // CLAP's fields take pointers to non-const.
    if constexpr (sizeof(Sample) == 4) {
        input.data32 = const_cast<float**>(inputs);
        output.data32 = const_cast<float**>(outputs);
    } else {
        input.data64 = const_cast<double**>(inputs);
        output.data64 = const_cast<double**>(outputs);
    }
    clap_process_t block{};
    // Counts the frames of earlier blocks: after blocks of 512 and 256 frames the third one
    // carries 768.
    block.steady_time = steadyTime_;
    block.frames_count = frames;
    block.audio_inputs = &input;
    block.audio_outputs = &output;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    // Both lists are locals of this method, so they outlive the process call that reads and fills
    // them. What the plug-in puts into the output list is dropped on return.
    block.in_events = in.list();
    block.out_events = out.list();
    HostRecord::AudioCallScope scope(*host_);
    if (!processing_) host_->noteViolation("host: process while not processing");
    const clap_process_status status = audited(enter_, leave_, [&] { return plugin_->process(plugin_, &block); });
    // Advances whatever status came back, and reset() does not set it back to zero.
    steadyTime_ += frames;
    return status;
}

clap_process_status ClapInstance::process(const float* const* inputs, float* const* outputs, std::uint32_t frames,
                                          std::span<const ParameterChange> changes) {
    // The cast lets both widths share one template; the input samples are handed to the plug-in as
    // non-const.
    return processBlock(const_cast<float* const*>(inputs), outputs, frames, changes);
}

clap_process_status ClapInstance::process(const double* const* inputs, double* const* outputs,
                                          std::uint32_t frames, std::span<const ParameterChange> changes) {
    return processBlock(const_cast<double* const*>(inputs), outputs, frames, changes);
}

void ClapInstance::flush(std::span<const ParameterChange> changes) {
    // Without the params extension the changes are dropped silently.
    if (params_ == nullptr) return;
    const InputEventList in(changes);
    OutputEventList out;
    // The active state decides the thread: the audio thread with audit marks while active, the
    // main thread without them otherwise.
    if (active_) {
        HostRecord::AudioCallScope scope(*host_);
        audited(enter_, leave_, [&] { params_->flush(plugin_, in.list(), out.list()); });
    } else {
        requireMainThread("host: flush of an inactive plug-in off the main thread");
        params_->flush(plugin_, in.list(), out.list());
    }
}

std::optional<std::vector<std::uint8_t>> ClapInstance::saveState(std::size_t perCall) {
    requireMainThread("host: state save off the main thread");
    // The thread check comes first, so a call from the wrong thread is noted even where the
    // plug-in has no state.
    if (state_ == nullptr) return std::nullopt;
    MemoryOutputStream stream(perCall);
    if (!state_->save(plugin_, stream.stream())) return std::nullopt;
    return stream.bytes();
}

bool ClapInstance::loadState(const std::vector<std::uint8_t>& bytes, std::size_t perCall) {
    requireMainThread("host: state load off the main thread");
    if (state_ == nullptr) return false;
    MemoryInputStream stream(bytes, perCall);
    return state_->load(plugin_, stream.stream());
}

std::optional<double> ClapInstance::parameterValue(clap_id id) const {
    requireMainThread("host: get_value off the main thread");
    double value = 0.0;
    // A missing params extension gives the same empty answer as an id the plug-in refuses.
    if (params_ == nullptr || !params_->get_value(plugin_, id, &value)) return std::nullopt;
    return value;
}

}  // namespace claphost
