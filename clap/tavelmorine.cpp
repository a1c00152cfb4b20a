#include "tavelmorine.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "clap_product_checks.h"
#include "core/stereo_block.h"
#include "core/stereo_seeds.h"
#include "effect_info.h"
#include "plugin_record.h"
#include "state_stream.h"

namespace product = tavelmorine::info;

namespace {

constexpr clap_id kAsymId = product::kParameterAsym;
constexpr const product::ParameterInfo& kAsym = product::kParameters[product::kParameterAsym];
constexpr std::uint32_t kChannels = 2;

// The block processor counts frames in a signed 32-bit integer; CLAP blocks
// are at most INT32_MAX frames long.
constexpr std::uint32_t kLongestCoreBlock = INT32_MAX;

void processCore(const float* const* inputs, float* const* outputs, std::int32_t frames, float asym,
                 tavelmorine::ChannelState& left, tavelmorine::ChannelState& right) noexcept {
    tavelmorine::processStereoFloat(inputs, outputs, frames, asym, left, right);
}

void processCore(const double* const* inputs, double* const* outputs, std::int32_t frames, float asym,
                 tavelmorine::ChannelState& left, tavelmorine::ChannelState& right) noexcept {
    tavelmorine::processStereoDouble(inputs, outputs, frames, asym, left, right);
}

// A stereo buffer the plug-in can use: two channels, each with a pointer.
template <typename Sample>
bool usable(Sample** channels, std::uint32_t count) {
    return channels != nullptr && count == kChannels && channels[0] != nullptr && channels[1] != nullptr;
}

}  // namespace

Tavelmorine::Tavelmorine(const clap_host_t* host) noexcept
    : plugin_(tavelmorine::clap::pluginRecord(this)),
      host_(host),
      asym_(kAsym.defaultValue),
      seeds_(tavelmorine::drawStereoSeeds()) {
    restart();
}

Tavelmorine* Tavelmorine::fromPlugin(const clap_plugin_t* plugin) noexcept {
    return plugin != nullptr ? static_cast<Tavelmorine*>(plugin->plugin_data) : nullptr;
}

void Tavelmorine::restart() noexcept { tavelmorine::startChannels(seeds_, left_, right_); }

bool Tavelmorine::init() noexcept { return host_ != nullptr; }

bool Tavelmorine::activate(double, std::uint32_t, std::uint32_t) noexcept {
    restart();
    return true;
}

void Tavelmorine::deactivate() noexcept {}

bool Tavelmorine::startProcessing() noexcept { return true; }

void Tavelmorine::stopProcessing() noexcept {}

void Tavelmorine::reset() noexcept { restart(); }

template <typename Sample>
void Tavelmorine::processFrames(Sample* const* inputs, Sample* const* outputs, std::uint32_t start,
                                std::uint32_t frames) noexcept {
    // Asym is read once for each stretch between two events.
    const float asym = asym_.load(std::memory_order_relaxed);
    while (frames > 0) {
        const std::uint32_t length = frames < kLongestCoreBlock ? frames : kLongestCoreBlock;
        const Sample* in[kChannels] = {inputs[0] + start, inputs[1] + start};
        Sample* out[kChannels] = {outputs[0] + start, outputs[1] + start};
        processCore(in, out, static_cast<std::int32_t>(length), asym, left_, right_);
        start += length;
        frames -= length;
    }
}

clap_process_status Tavelmorine::process(const clap_process_t& process) noexcept {
    // Buffers that do not match the one stereo port each way are refused
    // whole: the host discards the output of an error.
    if (process.audio_inputs == nullptr || process.audio_outputs == nullptr || process.audio_inputs_count < 1 ||
        process.audio_outputs_count < 1) {
        return CLAP_PROCESS_ERROR;
    }
    const clap_audio_buffer_t& input = process.audio_inputs[0];
    const clap_audio_buffer_t& output = process.audio_outputs[0];
    const bool single = usable(input.data32, input.channel_count) && usable(output.data32, output.channel_count);
    const bool doubled = usable(input.data64, input.channel_count) && usable(output.data64, output.channel_count);
    if (!single && !doubled) return CLAP_PROCESS_ERROR;

    // Sample-accurate parameter changes: the block is processed in stretches
    // that end at each event, as a host would split it. Events out of order
    // or past the block's end apply where processing has got to.
    const std::uint32_t frames = process.frames_count;
    std::uint32_t done = 0;
    const clap_input_events_t* events = process.in_events;
    const std::uint32_t count = events != nullptr && events->size != nullptr ? events->size(events) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = events->get != nullptr ? events->get(events, i) : nullptr;
        if (event == nullptr) continue;
        const std::uint32_t at = event->time < frames ? event->time : frames;
        if (at > done) {
            if (single) processFrames(input.data32, output.data32, done, at - done);
            else processFrames(input.data64, output.data64, done, at - done);
            done = at;
        }
        applyEvent(*event);
    }
    if (done < frames) {
        if (single) processFrames(input.data32, output.data32, done, frames - done);
        else processFrames(input.data64, output.data64, done, frames - done);
    }
    // The dither keeps even silent input from ever coming out silent.
    return CLAP_PROCESS_CONTINUE;
}

void Tavelmorine::applyEvent(const clap_event_header_t& event) noexcept {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof(clap_event_param_value_t)) {
        return;
    }
    clap_event_param_value_t change;
    std::memcpy(&change, &event, sizeof change);
    // A value that is no float number holds no setting: NaN would turn the
    // output into NaN for as long as it stays.
    if (change.param_id != kAsymId || !std::isfinite(change.value) || std::fabs(change.value) > FLT_MAX) return;
    asym_.store(static_cast<float>(change.value), std::memory_order_relaxed);
}

void Tavelmorine::flush(const clap_input_events_t* events) noexcept {
    const std::uint32_t count = events != nullptr && events->size != nullptr ? events->size(events) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = events->get != nullptr ? events->get(events, i) : nullptr;
        if (event != nullptr) applyEvent(*event);
    }
}

bool Tavelmorine::getParameterValue(clap_id id, double& value) const noexcept {
    if (id != kAsymId) return false;
    value = asym_.load(std::memory_order_relaxed);
    return true;
}

bool Tavelmorine::saveState(const clap_ostream_t& stream) const noexcept {
    // The same 4 bytes as the VST chunk: Asym as a native-order float.
    const float value = asym_.load(std::memory_order_relaxed);
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return tavelmorine::clap::writeAll(stream, bytes, sizeof bytes);
}

bool Tavelmorine::loadState(const clap_istream_t& stream) noexcept {
    // A stream shorter than 4 bytes or holding NaN is refused and changes
    // nothing; other values are clamped into range, as the VST effect does;
    // bytes after the fourth are not read.
    unsigned char bytes[sizeof(float)];
    if (!tavelmorine::clap::readExactly(stream, bytes, sizeof bytes)) return false;
    float value;
    std::memcpy(&value, bytes, sizeof value);
    if (std::isnan(value)) return false;
    if (value < kAsym.minValue) value = kAsym.minValue;
    else if (value > kAsym.maxValue) value = kAsym.maxValue;
    asym_.store(value, std::memory_order_relaxed);
    return true;
}
