// claphost info PLUGIN: what the plug-in says about itself, one fact a line.
#include <cstdio>
#include <cstring>
#include <memory>

#include "clap_host_error.h"
#include "clap_instance.h"
#include "arguments.h"
#include "command_registry.h"

namespace claphost {

namespace {

// Passing null to printf's %s is undefined, so a text the plug-in leaves out is printed as blank.
const char* orBlank(const char* text) { return text != nullptr ? text : ""; }

// Prints the descriptor's facts first, since they need only the factory, then creates an instance
// for those that only a live plug-in can answer. Errors are thrown to the caller, so lines already
// printed stay.
int runInfo(const tavelmorine::command_line::Invocation& invocation) {
    // With an empty option list, a word such as "--case" throws UsageError unless a bare "--"
    // comes before it.
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, {});
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    const std::string& path = parsed.paths[0];
    auto library = std::make_shared<ClapLibrary>(path);
    const clap_plugin_factory_t& factory = library->factory();
    const std::uint32_t count = factory.get_plugin_count(&factory);
    std::printf("file        %s\nplug-ins    %u\n", path.c_str(), count);
    for (std::uint32_t index = 0; index < count; ++index) {
        const clap_plugin_descriptor_t* descriptor = factory.get_plugin_descriptor(&factory, index);
        // Without an id no instance can be created, so the entry is skipped; the count printed
        // above still includes it.
        if (descriptor == nullptr || descriptor->id == nullptr) continue;
        std::printf("id          %s\nname        %s\nvendor      %s\nversion     %s\ndescription %s\nfeatures   ",
                    descriptor->id, orBlank(descriptor->name), orBlank(descriptor->vendor),
                    orBlank(descriptor->version), orBlank(descriptor->description));
        // The features form an array ended by a null pointer, and the array itself may be null
        // too, so both are tested.
        for (const char* const* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature) {
            std::printf(" %s", *feature);
        }
        std::printf("\ninterface   %u.%u.%u\n", descriptor->clap_version.major, descriptor->clap_version.minor,
                    descriptor->clap_version.revision);

        // Lives for one pass of the loop, so each plug-in's instance is gone before the next one
        // is created.
        ClapInstance instance(library, descriptor->id);
        const clap_plugin_t* plugin = &instance.plugin();
        // A null extension means the plug-in does not offer it, and its lines are simply left out.
        if (const clap_plugin_audio_ports_t* ports = instance.audioPorts()) {
            for (bool isInput : {true, false}) {
                for (std::uint32_t port = 0; port < ports->count(plugin, isInput); ++port) {
                    clap_audio_port_info_t info{};
                    if (!ports->get(plugin, port, isInput, &info)) continue;
                    // The name is a fixed-size array; strnlen keeps the read inside it even when
                    // the plug-in fills it without a terminator.
                    std::printf("%-11s %u \"%.*s\" %u channels%s%s\n", isInput ? "input" : "output", info.id,
                                static_cast<int>(strnlen(info.name, sizeof info.name)), info.name,
                                info.channel_count, (info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? ", main" : "",
                                (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) ? ", 64-bit" : "");
                }
            }
        }
        if (const clap_plugin_params_t* params = instance.params()) {
            for (std::uint32_t i = 0; i < params->count(plugin); ++i) {
                clap_param_info_t info{};
                if (!params->get_info(plugin, i, &info)) continue;
                // Starts empty because the result of value_to_text is not looked at: if the
                // plug-in writes nothing, the line shows "()".
                char text[64] = "";
                params->value_to_text(plugin, info.id, info.default_value, text, sizeof text);
                std::printf("parameter   %u \"%.*s\" %g to %g, default %g (%s)%s\n", info.id,
                            static_cast<int>(strnlen(info.name, sizeof info.name)), info.name, info.min_value,
                            info.max_value, info.default_value, text,
                            (info.flags & CLAP_PARAM_IS_AUTOMATABLE) ? ", automatable" : "");
            }
        }
        std::printf("state       %s\n", instance.state() != nullptr ? "yes" : "no");
        // Latency is only valid to ask for once the plug-in is activated, here at 48 kHz with
        // blocks of 1 to 4096 frames. If activation is refused, both the latency and tail lines
        // are missing, and there is nothing to deactivate.
        if (instance.activate(48000.0, 1, 4096)) {
            if (instance.latency()) std::printf("latency     %u frames\n", instance.latency()->get(plugin));
            if (instance.tail()) std::printf("tail        %u frames\n", instance.tail()->get(plugin));
            instance.deactivate();
        }
    }
    return 0;
}

const tavelmorine::command_line::CommandRegistration kInfo{{
    "info", "PLUGIN",
    "Prints what the plug-in file says about itself: descriptors, ports, parameters, state, latency and tail",
    &runInfo}};

}  // namespace

}  // namespace claphost
