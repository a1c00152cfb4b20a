// vsthost process: runs an audio file through a plug-in.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "audio_file.h"
#include "host_callback.h"
#include "host_error.h"
#include "options.h"
#include "plugin_instance.h"
#include "subcommand.h"

namespace vsthost {

namespace {

struct ProcessSettings {
    int precision = 32;
    VstInt32 blockSize = 512;
    std::vector<ParameterChange> changes;
    std::string chunkIn;
    std::string chunkOut;
};

ParameterChange parseChange(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) throw HostError("--automate expects BLOCK:VALUE, not '" + text + "'");
    const long long block = parseInteger("--automate", text.substr(0, colon));
    if (block < 0) throw HostError("--automate: block numbers start at 0");
    return {block, 0, static_cast<float>(parseNumber("--automate", text.substr(colon + 1)))};
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError("Chunk file not found or unreadable: " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename Sample>
void run(PluginInstance& instance, const std::string& inputPath, const std::string& outputPath,
         const ProcessSettings& settings) {
    AudioFileInfo info;
    StereoSignal<Sample> input;
    if constexpr (sizeof(Sample) == 4) input = readAudioFloat(inputPath, info);
    else input = readAudioDouble(inputPath, info);
    StereoSignal<Sample> output;
    output.resize(input.frames());

    instance.resume(static_cast<float>(info.sampleRate), settings.blockSize);
    instance.dispatch(effSetProcessPrecision, 0, sizeof(Sample) == 4 ? kVstProcessPrecision32 : kVstProcessPrecision64);
    std::printf("Processing %zu frames at %d-bit precision in blocks of %d frames, %zu parameter change(s)\n",
                input.frames(), settings.precision, settings.blockSize, settings.changes.size());
    instance.processBlocks(input, output, settings.blockSize, settings.changes);
    instance.suspend();
    writeAudio(outputPath, output, info);
    std::printf("Wrote %s\n", outputPath.c_str());
}

int runProcess(std::span<const std::string> arguments) {
    const ParsedArguments parsed = parseArguments(arguments);
    if (parsed.positional.size() != 3) throw HostError("expected PLUGIN INPUT OUTPUT (see vsthost help)");
    ProcessSettings settings;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--precision") {
            settings.precision = static_cast<int>(parseInteger(option, value));
            if (settings.precision != 32 && settings.precision != 64) throw HostError("--precision is 32 or 64");
        } else if (option == "--block") {
            const long long block = parseInteger(option, value);
            if (block < 1 || block > 1 << 20) throw HostError("--block must lie between 1 and 1048576 frames");
            settings.blockSize = static_cast<VstInt32>(block);
        } else if (option == "--param") {
            settings.changes.push_back({0, 0, static_cast<float>(parseNumber(option, value))});
        } else if (option == "--automate") {
            settings.changes.push_back(parseChange(value));
        } else if (option == "--host-version") {
            setHostVersionAnswer(static_cast<VstIntPtr>(parseInteger(option, value)));
        } else if (option == "--chunk-in") {
            settings.chunkIn = value;
        } else if (option == "--chunk-out") {
            settings.chunkOut = value;
        } else {
            throw HostError("unknown option " + option);
        }
    }
    // In block order; changes to the same block keep the order given.
    std::vector<ParameterChange> ordered;
    for (const ParameterChange& change : settings.changes) {
        const auto later = std::upper_bound(ordered.begin(), ordered.end(), change,
                                            [](const ParameterChange& a, const ParameterChange& b) { return a.block < b.block; });
        ordered.insert(later, change);
    }
    settings.changes = std::move(ordered);

    auto library = std::make_shared<PluginLibrary>(parsed.positional[0]);
    PluginInstance instance(library);
    std::printf("Loaded %s through %s: \"%s\" by \"%s\" (product \"%s\", version %ld), %d in, %d out, %d parameter(s)\n",
                library->path().c_str(), library->entryName().c_str(), instance.effectName().c_str(),
                instance.vendorString().c_str(), instance.productString().c_str(),
                static_cast<long>(instance.dispatch(effGetVendorVersion)), instance.effect().numInputs,
                instance.effect().numOutputs, instance.effect().numParams);
    if (!settings.chunkIn.empty()) {
        const std::vector<unsigned char> chunk = readBytes(settings.chunkIn);
        instance.setChunk(chunk, false);
        std::printf("Restored a %zu-byte state chunk from %s\n", chunk.size(), settings.chunkIn.c_str());
    }
    if (settings.precision == 32) run<float>(instance, parsed.positional[1], parsed.positional[2], settings);
    else run<double>(instance, parsed.positional[1], parsed.positional[2], settings);
    if (!settings.chunkOut.empty()) {
        const std::vector<unsigned char> chunk = instance.getChunk(false);
        if (chunk.empty()) throw HostError("The plug-in gave no state chunk to save");
        std::ofstream file(settings.chunkOut, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        if (!file) throw HostError("Could not write " + settings.chunkOut);
        std::printf("Saved a %zu-byte state chunk to %s\n", chunk.size(), settings.chunkOut.c_str());
    }
    std::printf("Closed the plug-in (it answered %ld)\n", static_cast<long>(instance.close()));
    return 0;
}

const SubcommandRegistration kProcess{{
    "process",
    "PLUGIN INPUT OUTPUT [--precision 32|64] [--block FRAMES] [--param VALUE] [--automate BLOCK:VALUE]... "
    "[--host-version N] [--chunk-in FILE] [--chunk-out FILE]",
    "The developer's run, for tests and checks: writes OUTPUT in the chosen precision (*.raw: interleaved stereo "
    "floats, no header; otherwise any file libsndfile reads, Linux only). --automate sets parameter 0 to any value "
    "before the given block; chunks and the host's version answer can be set. To hear or deliver audio, use render.",
    &runProcess,
}};

}  // namespace

}  // namespace vsthost
