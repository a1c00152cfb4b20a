// vsthost process: the developer's run, for tests and checks. The plug-in
// goes through the render stack with what only a developer asks for:
// parameter values by block number (any value, even outside 0..1), state
// chunks in and out, the host's version answer, headerless raw files.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "audio_backend.h"
#include "audio_reader.h"
#include "command_error.h"
#include "command_registry.h"
#include "file_checks.h"
#include "host_callback.h"
#include "numbers.h"
#include "plugin_instance.h"
#include "render_request.h"
#include "run_render.h"

namespace vsthost {

namespace {

namespace audio_file = tavelmorine::audio_file;
namespace command_line = tavelmorine::command_line;
namespace render = tavelmorine::render;
using command_line::CommandError;
using command_line::UsageError;

// The options handed to the argument parser. Each one also needs its branch in parseSettings,
// where a name without a branch is passed over silently.
constexpr command_line::AcceptedOption kProcessOptions[] = {
    {"--precision"}, {"--block"}, {"--param"}, {"--automate"}, {"--host-version"}, {"--chunk-in"}, {"--chunk-out"},
};

// What the command line asks for, with the defaults used when an option is absent. After
// parseSettings, changes is sorted by block.
struct ProcessSettings {
    render::Precision precision = render::Precision::float32;
    int blockFrames = 512;
    std::vector<render::AsymChange> changes;
    // Optional, so that a given 0 differs from no option; without one, the host's usual answer is
    // left alone.
    std::optional<long long> hostVersion;
    // An empty path means that no chunk is loaded; chunkOut works the same way for saving.
    std::string chunkIn;
    std::string chunkOut;
};

// Any value the parameter's float holds, even outside 0..1.
float parameterValue(const std::string& option, const std::string& text) {
    const double value = command_line::numberOption(option, text);
    // Tested while still a double, because converting a value beyond the float range is undefined.
    // For example, 1e39 fits a double but exceeds FLT_MAX, about 3.4e38, and is refused.
    if (std::fabs(value) > FLT_MAX) throw UsageError(option + " expects a value a float holds, not '" + text + "'");
    return static_cast<float>(value);
}

render::AsymChange parseChange(const std::string& text) {
    // Splits at the first colon: "12:-3.5" gives block 12 and value -3.5.
    const auto colon = text.find(':');
    if (colon == std::string::npos) throw UsageError("--automate expects BLOCK:VALUE, not '" + text + "'");
    const long long block = command_line::wholeNumberOption("--automate", text.substr(0, colon));
    if (block < 0) throw UsageError("--automate: block numbers start at 0");
    return {block, parameterValue("--automate", text.substr(colon + 1))};
}

// Goes through the options in the order parsed. --param and --automate add to the list of changes,
// while for the others a later value replaces an earlier one.
ProcessSettings parseSettings(const command_line::ParsedArguments& parsed) {
    ProcessSettings settings;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--precision") {
            if (value != "32" && value != "64") throw UsageError("--precision is 32 or 64");
            settings.precision = value == "32" ? render::Precision::float32 : render::Precision::float64;
        } else if (option == "--block") {
            const long long block = command_line::wholeNumberOption(option, value);
            // The range is checked on the long long, so the narrowing to int below cannot change
            // the value.
            if (block < 1 || block > render::kMaxBlockFrames) {
                throw UsageError("--block must lie between 1 and " + std::to_string(render::kMaxBlockFrames) +
                                 " frames");
            }
            settings.blockFrames = static_cast<int>(block);
        } else if (option == "--param") {
            // A plain --param is a change before block 0, so it takes the same path as --automate
            // 0:VALUE.
            settings.changes.push_back({0, parameterValue(option, value)});
        } else if (option == "--automate") {
            settings.changes.push_back(parseChange(value));
        } else if (option == "--host-version") {
            settings.hostVersion = command_line::wholeNumberOption(option, value);
        } else if (option == "--chunk-in") {
            settings.chunkIn = value;
        } else if (option == "--chunk-out") {
            settings.chunkOut = value;
        }
    }
    // In block order; changes for one block keep the order they were given in.
    std::vector<render::AsymChange> ordered;
    // Inserts each change after those with the same or a lower block. Given 5:0.2, then --param
    // 0.7, then 5:0.9, the result is 0:0.7, 5:0.2, 5:0.9. lower_bound would put 5:0.9 ahead of
    // 5:0.2 and reverse the order given.
    for (const render::AsymChange& change : settings.changes) {
        const auto later = std::upper_bound(ordered.begin(), ordered.end(), change,
                                            [](const render::AsymChange& a, const render::AsymChange& b) {
                                                return a.block < b.block;
                                            });
        ordered.insert(later, change);
    }
    settings.changes = std::move(ordered);
    return settings;
}

// Reads the file byte for byte; the stream-buffer iterators skip no whitespace. An empty file
// gives an empty vector, not an error.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CommandError("Chunk file not found or unreadable: " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The instance as the render loop drives it in a developer's run: resumed
// with the file's rate and the run's block size, told the precision, and
// suspended at the end. The command keeps the instance, so it can save the
// state chunk and report the close after the render.
class InstanceUnderTest final : public render::StereoProcessor {
public:
    // Refuses a plug-in that cannot serve this run, so the process methods need no checks per
    // block. Only the run's own precision matters: a plug-in without 64-bit support is accepted
    // for a 32-bit run.
    InstanceUnderTest(PluginInstance& instance, render::Precision precision)
        : instance_(instance), precision_(precision) {
        const AEffect& effect = instance_.effect();
        if (effect.numInputs != 2 || effect.numOutputs != 2) {
            throw CommandError("This host runs stereo effects only; the plug-in has " +
                               std::to_string(effect.numInputs) + " inputs and " + std::to_string(effect.numOutputs) +
                               " outputs");
        }
        if (precision == render::Precision::float32 &&
            ((effect.flags & effFlagsCanReplacing) == 0 || effect.processReplacing == nullptr)) {
            throw CommandError("The plug-in cannot process 32-bit audio (no processReplacing)");
        }
        // The call is fine inside the constructor: instance_ is already bound, and the class is
        // final, so nothing overrides it.
        if (precision == render::Precision::float64 && !canProcessDouble()) {
            throw CommandError("The plug-in cannot process 64-bit audio (no processDoubleReplacing)");
        }
    }
    // Runs when processFile ends, by return or by exception, so the instance is already suspended
    // when the command saves the chunk and closes it.
    ~InstanceUnderTest() override {
        if (resumed_) instance_.suspend();
    }
    // A copy would suspend the same instance a second time.
    InstanceUnderTest(const InstanceUnderTest&) = delete;
    InstanceUnderTest& operator=(const InstanceUnderTest&) = delete;

    void prepare(double sampleRate, int maxBlockFrames) override {
        instance_.resume(static_cast<float>(sampleRate), maxBlockFrames);
        // Set before the precision call, so the destructor still suspends if that call throws.
        resumed_ = true;
        instance_.dispatch(effSetProcessPrecision, 0,
                           precision_ == render::Precision::float32 ? kVstProcessPrecision32 : kVstProcessPrecision64);
    }
    // The value is passed on without clamping, which is what lets a run try values outside 0..1.
    void setAsym(float asym) override { instance_.setParameter(0, asym); }  // between blocks
    // audio thread
    void processFloat(const float* const* inputs, float* const* outputs, int frames) override {
        // The interface takes non-const pointers; a plug-in only reads its inputs.
        float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
        float* out[2] = {outputs[0], outputs[1]};
        // The plug-in's C interface has no object of its own, so the effect is passed as the first
        // argument.
        instance_.effect().processReplacing(&instance_.effect(), in, out, frames);
    }
    // audio thread
    void processDouble(const double* const* inputs, double* const* outputs, int frames) override {
        double* in[2] = {const_cast<double*>(inputs[0]), const_cast<double*>(inputs[1])};
        double* out[2] = {outputs[0], outputs[1]};
        instance_.effect().processDoubleReplacing(&instance_.effect(), in, out, frames);
    }
    bool canProcessDouble() const override {
        const AEffect& effect = instance_.effect();
        return (effect.flags & effFlagsCanDoubleReplacing) != 0 && effect.processDoubleReplacing != nullptr;
    }

private:
    // Borrowed from the command, which must keep it alive for longer than this object.
    PluginInstance& instance_;
    render::Precision precision_;
    bool resumed_ = false;
};

// The file through the instance, in the run's precision: raw files hold
// samples of that precision, and every other output is a float WAV of it.
void processFile(PluginInstance& instance, const std::string& pluginPath, const std::string& inputPath,
                 const std::string& outputPath, const ProcessSettings& settings) {
    const bool single = settings.precision == render::Precision::float32;
    // One encoding serves both the reading of raw input and the output, whichever container that
    // has.
    const audio_file::SampleEncoding encoding =
        single ? audio_file::SampleEncoding::float32 : audio_file::SampleEncoding::float64;
    // The checks on input, output path and format all come before the render, so a bad request
    // stops before any audio is processed.
    render::requireRegularFile(inputPath, "audio file");
    audio_file::AudioReader reader(inputPath, {.rawEncoding = encoding});
    // The files this run reads, gathered so that an output path naming one of them can be refused.
    // The chunk file joins only when one was given.
    std::vector<std::string> inputs = {inputPath, pluginPath};
    if (!settings.chunkIn.empty()) inputs.push_back(settings.chunkIn);
    render::refuseOverwritingInputs(outputPath, inputs);
    // The output's name picks the container: a raw name gives samples without a header, any other
    // name gives a WAV.
    const audio_file::AudioFormat format{
        audio_file::hasRawName(outputPath) ? audio_file::Container::raw : audio_file::Container::wav, encoding};
    audio_file::requireWritableFormat(format, outputPath, reader.info().sampleRate);

    // Built before renderToFile is called, so an unsuitable plug-in is refused before rendering
    // starts.
    InstanceUnderTest effect(instance, settings.precision);
    std::printf("Processing %lld frames at %d-bit precision in blocks of %d frames, %zu parameter change(s)\n",
                static_cast<long long>(reader.info().frames), single ? 32 : 64, settings.blockFrames,
                settings.changes.size());
    // Pushes the line out before the plug-in starts processing, so it is visible during a long run
    // and not lost in the buffer if the plug-in crashes.
    std::fflush(stdout);
    render::RenderSettings renderSettings;
    renderSettings.blockFrames = settings.blockFrames;
    renderSettings.precision = settings.precision;
    renderSettings.changes = settings.changes;
    render::renderToFile(reader, outputPath, format, effect, renderSettings);
}

// Runs the steps in a fixed order: parse, load, restore the state, render, save the state, close.
// An exception at any step skips the rest.
int runProcess(const command_line::Invocation& invocation) {
    const command_line::ParsedArguments parsed = command_line::parseArguments(invocation.arguments, kProcessOptions);
    command_line::requirePaths(parsed, {"PLUGIN", "INPUT", "OUTPUT"});
    const ProcessSettings settings = parseSettings(parsed);
    // Comes before the plug-in is loaded, because a plug-in may ask for the host's version from
    // its entry point.
    if (settings.hostVersion) setHostVersionAnswer(static_cast<VstIntPtr>(*settings.hostVersion));

    auto library = std::make_shared<PluginLibrary>(parsed.paths[0]);
    PluginInstance instance(library);
    std::printf("Loaded %s through %s: \"%s\" by \"%s\" (product \"%s\", version %ld), %d in, %d out, %d parameter(s)\n",
                library->path().c_str(), library->entryName().c_str(), instance.effectName().c_str(),
                instance.vendorString().c_str(), instance.productString().c_str(),
                static_cast<long>(instance.dispatch(effGetVendorVersion)), instance.effect().numInputs,
                instance.effect().numOutputs, instance.effect().numParams);
    // Restored before the render, so --param and --automate values are set on top of the loaded
    // state. The false selects the whole bank, as in the save below.
    if (!settings.chunkIn.empty()) {
        const std::vector<unsigned char> chunk = readBytes(settings.chunkIn);
        instance.setChunk(chunk, false);
        std::printf("Restored a %zu-byte state chunk from %s\n", chunk.size(), settings.chunkIn.c_str());
    }
    processFile(instance, parsed.paths[0], parsed.paths[1], parsed.paths[2], settings);
    std::printf("Wrote %s\n", parsed.paths[2].c_str());
    if (!settings.chunkOut.empty()) {
        // Taken after the render, so it holds the state the parameter changes left behind, not the
        // one the run began with.
        const std::vector<unsigned char> chunk = instance.getChunk(false);
        // By now the audio output is already written, and it stays in place when this throws.
        if (chunk.empty()) throw CommandError("The plug-in gave no state chunk to save");
        std::ofstream file(settings.chunkOut, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        if (!file) throw CommandError("Could not write " + settings.chunkOut);
        std::printf("Saved a %zu-byte state chunk to %s\n", chunk.size(), settings.chunkOut.c_str());
    }
    // Closed explicitly, not left to the end of the scope, so that the plug-in's answer can be
    // printed.
    std::printf("Closed the plug-in (it answered %ld)\n", static_cast<long>(instance.close()));
    return 0;
}

const command_line::CommandRegistration kProcess{{
    "process",
    "PLUGIN INPUT OUTPUT [--precision 32|64] [--block FRAMES] [--param VALUE] [--automate BLOCK:VALUE]... "
    "[--host-version N] [--chunk-in FILE] [--chunk-out FILE]",
    "The developer's run, for tests and checks: writes OUTPUT in the chosen precision (*.raw: interleaved stereo "
    "floats of that precision, no header; otherwise a float WAV of it, from any audio file this build reads). "
    "--automate sets parameter 0 to any value before the given block; chunks and the host's version answer can be "
    "set. To hear or deliver audio, use render.",
    &runProcess,
}};

}  // namespace

}  // namespace vsthost
