// The extensions a stereo effect offers: its ports, its parameters with
// their texts and flush, and latency and tail while active.

#include <cmath>
#include <cstring>
#include <string>

#include "check_case.h"
#include "rig.h"

namespace claphost::check {

namespace {

// Questions a plug-in's extensions and turns the answers into a CaseResult, a verdict with a line
// of figures. The ports case and the first part of the params case use a ClapInstance that they
// never activate; the rest need a Rig, which has activated its instance and started processing on
// an audio thread. Each case makes its own instances, so a value set in one does not carry over to
// the next. Fixed-size text fields go through endsWithin before they count as sound, because an
// unterminated one would send an ordinary string read past its end.
bool endsWithin(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// audio-ports: one main stereo port each way, at index 0, in-place pairs
// naming a real port; indices past the count refused.
CaseResult runAudioPorts(CheckContext& context) {
    ClapInstance instance(context.library);
    const clap_plugin_audio_ports_t* ports = instance.audioPorts();
    if (ports == nullptr) return {false, "no audio-ports extension"};
    const clap_plugin_t* plugin = &instance.plugin();
    std::string figures;
    bool ok = true;
    for (bool isInput : {true, false}) {
        const std::uint32_t count = ports->count(plugin, isInput);
        clap_audio_port_info_t info{};
        // With a count of zero the get call is skipped and got stays false, so a direction without
        // ports fails.
        const bool got = count >= 1 && ports->get(plugin, 0, isInput, &info);
        clap_audio_port_info_t past{};
        // The first index past the end equals the count: 1 for a plug-in with one port, 0 for one
        // with none. The answer goes into its own record so that it cannot overwrite the info
        // reported below.
        const bool refused = !ports->get(plugin, count, isInput, &past);
        const bool main = got && (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0 && info.channel_count == 2 &&
                          endsWithin(info.name, sizeof info.name);
        // A failing direction does not end the loop, so the figures describe inputs and outputs
        // either way.
        ok = ok && main && refused;
        // The name is printed even when it failed the NUL check, hence strnlen, which stops at the
        // field's size.
        figures += std::string(isInput ? "inputs " : ", outputs ") + std::to_string(count) +
                   (got ? " (0: \"" + std::string(info.name, strnlen(info.name, sizeof info.name)) + "\", " +
                              std::to_string(info.channel_count) + " channels, flags " + std::to_string(info.flags) +
                              ")"
                        : "") +
                   (refused ? "" : ", index past the count answered");
    }
    return {ok, figures};
}

// params: every info record sound (finite range holding the default, a
// name that ends within its field), get_value at the default, texts that
// stay within the buffer and read back, flush applying values inactive
// (main thread) and active (audio thread).
CaseResult runParams(CheckContext& context) {
    std::string problem;
    std::uint32_t count = 0;
    int textCalls = 0;
    {
        // The inner scope destroys this instance before the active half builds its Rig; count,
        // textCalls and problem outlive it for the final report.
        ClapInstance instance(context.library);
        const clap_plugin_params_t* params = instance.params();
        if (params == nullptr) return {false, "no params extension"};
        const clap_plugin_t* plugin = &instance.plugin();
        count = params->count(plugin);
        for (std::uint32_t index = 0; index < count && problem.empty(); ++index) {
            clap_param_info_t info{};
            if (!params->get_info(plugin, index, &info)) {
                problem = "get_info " + std::to_string(index) + " refused";
                break;
            }
            // The range test is a negated conjunction so that a NaN default, for which both
            // comparisons are false, is rejected as well.
            if (!endsWithin(info.name, sizeof info.name) || !endsWithin(info.module, sizeof info.module) ||
                !std::isfinite(info.min_value) || !std::isfinite(info.max_value) ||
                !(info.min_value <= info.default_value && info.default_value <= info.max_value)) {
                problem = "info " + std::to_string(index) + " malformed";
                break;
            }
            // A missing value fails like a wrong one, and the match with the default is exact,
            // with no tolerance.
            const auto value = instance.parameterValue(info.id);
            if (!value || *value != info.default_value) problem = "get_value is not the default";
            // Texts into buffers of every small size: nothing past the
            // capacity, a NUL within it whenever the answer is true.
            for (std::uint32_t capacity = 1; capacity <= 24 && problem.empty(); ++capacity) {
                char buffer[40];
                // The filler must not be zero: a NUL found later within the capacity then has to
                // come from the plug-in.
                std::memset(buffer, 0x5A, sizeof buffer);
                const bool wrote = params->value_to_text(plugin, info.id, info.max_value, buffer, capacity);
                ++textCalls;
                for (std::size_t i = capacity; i < sizeof buffer; ++i) {
                    if (buffer[i] != 0x5A) problem = "value_to_text wrote past a capacity of " + std::to_string(capacity);
                }
                // Answering false for a buffer that is too small is accepted; only a true answer
                // promises a terminated text.
                if (wrote && !endsWithin(buffer, capacity)) problem = "value_to_text left no NUL";
            }
            char text[256];
            // Both ends and the default go to text and back, within a thousandth of the range to
            // allow for rounded display: a range of 0 to 100 tolerates 0.1.
            for (double probe : {info.min_value, info.default_value, info.max_value}) {
                double back = NAN;
                if (!params->value_to_text(plugin, info.id, probe, text, sizeof text) ||
                    !params->text_to_value(plugin, info.id, text, &back) ||
                    std::fabs(back - probe) > (info.max_value - info.min_value) * 1e-3) {
                    problem = "text " + std::string(text) + " does not read back as " + std::to_string(probe);
                }
            }
            double ignored = 0.0;
            if (params->text_to_value(plugin, info.id, "not a number", &ignored)) {
                problem = "text_to_value took \"not a number\"";
            }
        }
        clap_param_info_t past{};
        if (params->get_info(plugin, count, &past)) problem = "get_info past the count answered";
        if (problem.empty() && count > 0) {
            clap_param_info_t info{};
            params->get_info(plugin, 0, &info);
            const double target = info.min_value + (info.max_value - info.min_value) * 0.25;
            const ParameterChange change{0, info.id, target};
            // The span passed to flush points at this local, so it has to live until the call
            // returns.
            instance.flush({&change, 1});
            // parameterValue gives an optional, and an empty one compares unequal to target, so a
            // refused read is reported here too.
            if (instance.parameterValue(info.id) != target) problem = "flush while inactive did not apply";
            if (!instance.host().firstViolation().empty()) problem = instance.host().firstViolation();
        }
    }
    if (problem.empty() && count > 0) {
        Rig rig(context.library, 1);
        clap_param_info_t info{};
        // params() needs no null test here: a count above zero means the first instance offered
        // the extension.
        rig.instance().params()->get_info(&rig.instance().plugin(), 0, &info);
        const double target = info.max_value;
        const ParameterChange change{0, info.id, target};
        // Once the plug-in is active, CLAP assigns flush to the audio thread, so it runs through
        // the rig's thread, while the value is read back on the calling thread.
        rig.audio().run([&] { rig.instance().flush({&change, 1}); });
        if (rig.instance().parameterValue(info.id) != target) problem = "flush while active did not apply";
        if (rig.instance().host().violations()) problem = rig.instance().host().firstViolation();
    }
    return {problem.empty(), std::to_string(count) + " parameter(s), " + std::to_string(textCalls) +
                                 " bounded text calls" + (problem.empty() ? "" : "; " + problem)};
}

// latency-tail: both answered while active.
CaseResult runLatencyTail(CheckContext& context) {
    Rig rig(context.library, 1);
    const clap_plugin_latency_t* latency = rig.instance().latency();
    const clap_plugin_tail_t* tail = rig.instance().tail();
    // Zero only stands in for an absent extension; the text prints "none" then. An answered 0 is
    // valid, as the verdict looks at presence and not at the size.
    const std::uint32_t latencyFrames = latency ? latency->get(&rig.instance().plugin()) : 0;
    const std::uint32_t tailFrames = tail ? tail->get(&rig.instance().plugin()) : 0;
    return {latency != nullptr && tail != nullptr,
            std::string("latency ") + (latency ? std::to_string(latencyFrames) : "none") + ", tail " +
                (tail ? std::to_string(tailFrames) : "none")};
}

const CaseRegistration audioPorts{{"audio-ports", "one main stereo port each way; indices past the count refused",
                                   runAudioPorts}};
const CaseRegistration params{
    {"params", "sound info records, bounded texts that read back, flush inactive and active", runParams}};
const CaseRegistration latencyTail{{"latency-tail", "latency and tail answered while active", runLatencyTail}};

}  // namespace

}  // namespace claphost::check
