// The callbacks a host calls through the plug-in record and the extension
// records. Each finds the instance in plugin_data; a null plug-in or a null
// out-pointer gets the call's failure answer (false, 0 or an error).

#include "plugin_record.h"

#include <cstring>
#include <string_view>

#include "clap_extensions_abi.h"
#include "descriptor.h"
#include "effect_info.h"
#include "parameter_text.h"
#include "tavelmorine.h"

namespace tavelmorine::clap {
namespace {

namespace product = tavelmorine::info;
constexpr const product::ParameterInfo& kAsym = product::kParameters[product::kParameterAsym];
// Serves as both the CLAP id and the index into kParameters; parameterInfo tests its index against
// it, so the two must stay equal.
constexpr clap_id kAsymId = product::kParameterAsym;

// Copies text into a fixed field, cut to fit and NUL-terminated.
template <std::size_t N>
void copyName(char (&field)[N], std::string_view text) {
    // One byte is kept for the NUL: a 10-character text in an 8-byte field keeps its first 7
    // characters.
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    // Clears the whole rest of the field, so nothing the host left there survives behind the name.
    std::memset(field + length, 0, N - length);
}

// ---- plug-in: main thread unless noted.
bool CLAP_ABI init(const clap_plugin_t* plugin) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    return self != nullptr && self->init();
}

// Pairs with the new in createPlugin. The record is a member of the instance, so the host's plugin
// pointer dies with it; deleting null does nothing.
void CLAP_ABI destroy(const clap_plugin_t* plugin) { delete Tavelmorine::fromPlugin(plugin); }

bool CLAP_ABI activate(const clap_plugin_t* plugin, double sampleRate, std::uint32_t minFrames,
                       std::uint32_t maxFrames) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    // The instance ignores the rate and the frame limits; it restarts both channel states from its
    // stored seeds.
    return self != nullptr && self->activate(sampleRate, minFrames, maxFrames);
}

void CLAP_ABI deactivate(const clap_plugin_t* plugin) {
    if (Tavelmorine* self = Tavelmorine::fromPlugin(plugin)) self->deactivate();
}

// audio thread
bool CLAP_ABI startProcessing(const clap_plugin_t* plugin) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    return self != nullptr && self->startProcessing();
}

// audio thread
void CLAP_ABI stopProcessing(const clap_plugin_t* plugin) {
    if (Tavelmorine* self = Tavelmorine::fromPlugin(plugin)) self->stopProcessing();
}

// audio thread
void CLAP_ABI reset(const clap_plugin_t* plugin) {
    if (Tavelmorine* self = Tavelmorine::fromPlugin(plugin)) self->reset();
}

// audio thread
clap_process_status CLAP_ABI process(const clap_plugin_t* plugin, const clap_process_t* block) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    // Both pointers are tested before *block is formed; Tavelmorine::process then checks the
    // buffers inside it.
    if (self == nullptr || block == nullptr) return CLAP_PROCESS_ERROR;
    return self->process(*block);
}

const void* CLAP_ABI getExtension(const clap_plugin_t* plugin, const char* id);

void CLAP_ABI onMainThread(const clap_plugin_t*) {}

// ---- audio ports: one stereo port each way, main, 32 or 64 bits, and the
// two may share buffers.
std::uint32_t CLAP_ABI audioPortCount(const clap_plugin_t* plugin, bool) { return plugin != nullptr ? 1 : 0; }

bool CLAP_ABI audioPortInfo(const clap_plugin_t* plugin, std::uint32_t index, bool isInput,
                            clap_audio_port_info_t* info) {
    if (plugin == nullptr || index != 0 || info == nullptr) return false;
    info->id = 0;
    copyName(info->name, isInput ? "Stereo In" : "Stereo Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Names the id of the port in the other direction, so it must follow any change to info->id.
    info->in_place_pair = 0;
    return true;
}

constexpr clap_plugin_audio_ports_t kAudioPorts = {audioPortCount, audioPortInfo};

// ---- params
std::uint32_t CLAP_ABI parameterCount(const clap_plugin_t* plugin) {
    return plugin != nullptr ? static_cast<std::uint32_t>(product::kParameterCount) : 0;
}

bool CLAP_ABI parameterInfo(const clap_plugin_t* plugin, std::uint32_t index, clap_param_info_t* info) {
    if (plugin == nullptr || index != kAsymId || info == nullptr) return false;
    info->id = kAsymId;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    // applyEvent matches events by param_id and never reads a cookie.
    info->cookie = nullptr;
    copyName(info->name, kAsym.name);
    copyName(info->module, "");
    // loadState clamps to these same bounds, so narrowing them also changes what saved states
    // restore to.
    info->min_value = kAsym.minValue;
    info->max_value = kAsym.maxValue;
    info->default_value = kAsym.defaultValue;
    return true;
}

bool CLAP_ABI parameterValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    return self != nullptr && value != nullptr && self->getParameterValue(id, *value);
}

bool CLAP_ABI valueToText(const clap_plugin_t* plugin, clap_id id, double value, char* text,
                          std::uint32_t capacity) {
    // The capacity includes the NUL: 0.5 becomes "0.500" and needs 6 bytes; with 5 the call fails
    // and leaves an empty text.
    return plugin != nullptr && id == kAsymId && formatAsym(value, text, capacity);
}

bool CLAP_ABI textToValue(const clap_plugin_t* plugin, clap_id id, const char* text, double* value) {
    // parseAsym rejects a null text itself and writes *value on success alone, so "0.5x" leaves
    // the host's number as it was.
    return plugin != nullptr && id == kAsymId && value != nullptr && parseAsym(text, *value);
}

// Nothing goes out: the plug-in never changes its own parameter.
void CLAP_ABI flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t*) {
    // Uses the same applyEvent as process but ignores event times: of several valid Asym values,
    // the last one stays.
    if (Tavelmorine* self = Tavelmorine::fromPlugin(plugin)) self->flush(in);
}

constexpr clap_plugin_params_t kParams = {parameterCount, parameterInfo, parameterValue,
                                          valueToText,    textToValue,   flush};

// ---- state
bool CLAP_ABI saveState(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    return self != nullptr && stream != nullptr && self->saveState(*stream);
}

bool CLAP_ABI loadState(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    Tavelmorine* self = Tavelmorine::fromPlugin(plugin);
    // On false the current Asym stays in force, because loadState stores the new value as its last
    // step.
    return self != nullptr && stream != nullptr && self->loadState(*stream);
}

constexpr clap_plugin_state_t kState = {saveState, loadState};

// ---- latency and tail: the effect works sample by sample and rings not at all.
std::uint32_t CLAP_ABI noFrames(const clap_plugin_t*) { return 0; }

constexpr clap_plugin_latency_t kLatency = {noFrames};
constexpr clap_plugin_tail_t kTail = {noFrames};

// any thread
const void* CLAP_ABI getExtension(const clap_plugin_t* plugin, const char* id) {
    // Must come before the string_view below, which may not be built from a null pointer.
    if (plugin == nullptr || id == nullptr) return nullptr;
    // Makes the tests below compare characters rather than addresses, since the host passes its
    // own copy of the id.
    const std::string_view name(id);
    if (name == CLAP_EXT_AUDIO_PORTS) return &kAudioPorts;
    if (name == CLAP_EXT_PARAMS) return &kParams;
    if (name == CLAP_EXT_STATE) return &kState;
    if (name == CLAP_EXT_LATENCY) return &kLatency;
    if (name == CLAP_EXT_TAIL) return &kTail;
    return nullptr;
}

}  // namespace

// The constructor calls this in its first initialiser, before the other members exist, so the
// pointer may be stored here but not followed.
clap_plugin_t pluginRecord(Tavelmorine* instance) noexcept {
    // The order must match the fields of clap_plugin_t. destroy, deactivate, stopProcessing, reset
    // and onMainThread share one signature, as do init and startProcessing, so the compiler would
    // accept a swap among them.
    return clap_plugin_t{&kDescriptor, instance,     init,    destroy,      activate,    deactivate,
                         startProcessing, stopProcessing, reset, process, getExtension, onMainThread};
}

}  // namespace tavelmorine::clap
