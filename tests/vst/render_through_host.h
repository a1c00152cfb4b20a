/*
 * Drives a host's command line and judges what it writes. A HostProgram tells how to start the
 * host and a RenderCase what to render; expectRenderEqualsCore picks the sample type and passes
 * both to the templated comparison. That writes the input, runs the host, reads both audio files
 * back and feeds the input to runCore. The automation file and the core's change list both come
 * from kRenderAutomation, so the two sides get the same steps. expectEffectInfo stands apart and
 * checks the text of "info". Results are reported through GoogleTest, so a test must be running.
 */
#pragma once

// A real audio file rendered by a host program's "render" command compared
// with the signal core run on the samples the host read, with the seeds of a
// fresh plug-in instance: same length and rate, stereo float, same bits.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "reference.h"
#include "run_command.h"

namespace tavelmorine::test {

// The name serves as the test name suffix and as the prefix of the case's files, so it must be
// unique and hold only letters, digits and underscores.
struct RenderCase {
    const char* name;
    int channels;
    int inputFormat;  // SF_FORMAT_*
    int sampleRate;
    bool doublePrecision;
    // Frames per processing call. It also sets the automation times, so host and core must be
    // given the same number.
    int block;
    bool automated;  // else a fixed --asym 0.3
};
inline void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

// With 3000 frames of material, a block of 250 gives 12 whole blocks, enough to reach the last
// automation step at block 11. A block of 512 gives 5 whole blocks and a short one of 440 frames.
inline const RenderCase kRenderCases[] = {
    {"StereoFloatAutomated", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, false, 250, true},
    {"Mono24BitFixedAsym", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, false, 512, false},
    {"Stereo16BitDoublePathAutomated", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, true, 250, true},
};

// Asym steps that land on block boundaries; every value lies in 0..1 as a
// render's automation must.
inline const vsthost::ParameterChange kRenderAutomation[] = {
    {0, 0, 0.8f}, {2, 0, 0.1f}, {3, 0, 1.0f}, {5, 0, 0.5f}, {6, 0, 0.0f}, {9, 0, 0.3f}, {11, 0, 0.65f},
};

// How to reach a host: the command's first words and how it spells a path.
struct HostProgram {
    // One element per argument; the render command and its options are appended to a copy.
    std::vector<std::string> command;
    // Applied to the input, output and automation paths, which the tests hold in their own
    // spelling.
    std::function<std::string(const std::filesystem::path&)> spell;
    // Already in the host's spelling, since it goes into the command unchanged.
    std::string plugin;
};

// The file as planar stereo in the render's precision; a mono file on both sides.
template <typename Sample>
StereoSignal<Sample> readStereo(const std::filesystem::path& path, SF_INFO& info) {
    // libsndfile wants the format field to be zero when a file is opened for reading, and callers
    // may pass an info that was used before.
    info = SF_INFO{};
    StereoSignal<Sample> signal;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned, so
    // a failed open ends here with an empty signal.
    if (!file) return signal;
    std::vector<Sample> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    if constexpr (sizeof(Sample) == 4) sf_readf_float(file, interleaved.data(), info.frames);
    else sf_readf_double(file, interleaved.data(), info.frames);
    sf_close(file);
    signal.resize(static_cast<std::size_t>(info.frames));
    const auto channels = static_cast<std::size_t>(info.channels);
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        signal.left[i] = interleaved[i * channels];
        // The last channel of the frame is the right side. In stereo, frame 3 reads elements 6 and
        // 7; in mono both indexes are 3, which copies the one channel to both sides.
        signal.right[i] = interleaved[i * channels + channels - 1];
    }
    return signal;
}

// Writes two "seconds value" lines per step, both at the same time, so that the value jumps
// instead of ramping from one point to the next.
inline void writeAutomation(const std::filesystem::path& path, int block, int rate) {
    std::ofstream file(path);
    file << "# steps at block boundaries\n";
    float previous = kRenderAutomation[0].value;
    for (const auto& change : kRenderAutomation) {
        char line[96];
        // For example, block 2 of 250 frames at 44100 Hz starts at 500 / 44100, about 0.01134
        // seconds. 17 significant digits bring a double back exactly and 9 a float, so the text
        // adds no rounding to the times or values.
        const double seconds = static_cast<double>(change.block * block) / rate;
        // The old value up to the boundary, the new one from it on.
        std::snprintf(line, sizeof line, "%.17g %.9g\n%.17g %.9g\n", seconds, static_cast<double>(previous), seconds,
                      static_cast<double>(change.value));
        file << line;
        previous = change.value;
    }
}

template <typename Sample>
void expectRenderEqualsCoreAs(const HostProgram& host, const RenderCase& c, Seeds seeds,
                              const std::filesystem::path& directory) {
    const std::filesystem::path input = directory / (std::string(c.name) + "_in.wav");
    const std::filesystem::path output = directory / (std::string(c.name) + "_out.wav");
    const std::filesystem::path automation = directory / (std::string(c.name) + "_asym.txt");
    // A file from an earlier run must not stand in for a render that wrote nothing.
    std::filesystem::remove(output);

    const auto material = testSignal<float>(3000);
    // The subtype bits tell float from PCM. PCM has no way to hold an infinity or NaN, so such
    // samples become 0 there, while a float file keeps them as part of the test.
    const bool isFloat = (c.inputFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < material.frames(); ++i) {
        for (int channel = 0; channel < c.channels; ++channel) {
            const float value = channel == 0 ? material.left[i] : material.right[i];
            interleaved.push_back(isFloat || std::isfinite(value) ? value : 0.0f);
        }
    }
    writeAudio(input.string(), c.channels, c.sampleRate, c.inputFormat, interleaved);

    std::vector<std::string> command = host.command;
    command.insert(command.end(), {"render", host.plugin, host.spell(input), host.spell(output), "--block",
                                   std::to_string(c.block)});
    if (c.automated) {
        writeAutomation(automation, c.block, c.sampleRate);
        command.insert(command.end(), {"--automation", host.spell(automation)});
    } else {
        command.insert(command.end(), {"--asym", "0.3"});
    }
    // A double file keeps the full result of 64-bit processing. Without these options the host's
    // defaults apply, and the format check below expects 32-bit float from them.
    if (c.doublePrecision) command.insert(command.end(), {"--precision", "64", "--bits", "double"});
    const CommandResult result = runCommand(command);
    // Leaves this function only, not the calling test; there is no output worth reading after a
    // failed render.
    ASSERT_EQ(result.exitCode, 0) << result.output;

    SF_INFO inputInfo{};
    SF_INFO outputInfo{};
    // Storing the material as 16 or 24 bits changes it, so the core gets the samples read back
    // from the file and not the generated ones.
    const auto hostInput = readStereo<Sample>(input, inputInfo);
    const auto rendered = readStereo<Sample>(output, outputInfo);
    EXPECT_EQ(outputInfo.channels, 2);
    EXPECT_EQ(outputInfo.samplerate, c.sampleRate);
    EXPECT_EQ(outputInfo.frames, inputInfo.frames);
    EXPECT_EQ(outputInfo.format, SF_FORMAT_WAV | (c.doublePrecision ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT));

    // A fixed value is expressed as a single change of parameter 0 at block 0.
    const std::vector<vsthost::ParameterChange> changes =
        c.automated ? std::vector<vsthost::ParameterChange>(std::begin(kRenderAutomation), std::end(kRenderAutomation))
                    : std::vector<vsthost::ParameterChange>{{0, 0, 0.3f}};
    const auto expected = runCore(hostInput, c.block, changes, seeds);
    // An answer of -1 means that no difference was found.
    EXPECT_EQ(firstDifference(expected, rendered), -1) << c.name;
}

inline void expectRenderEqualsCore(const HostProgram& host, const RenderCase& c, Seeds seeds,
                                   const std::filesystem::path& directory) {
    if (c.doublePrecision) expectRenderEqualsCoreAs<double>(host, c, seeds, directory);
    else expectRenderEqualsCoreAs<float>(host, c, seeds, directory);
}

// The key facts "info" must show for the effect, in any build; Windows
// programs end lines with CR LF.
inline void expectEffectInfo(std::string text) {
    // Carriage returns go first, because the facts below contain bare line feeds.
    std::erase(text, '\r');
    const auto quoted = [](const char* value) { return "\"" + std::string(value) + "\""; };
    char uniqueId[64];
    const auto id = static_cast<std::uint32_t>(expected::kUniqueID);
    // The four characters are taken from the highest byte down: an id of 0x41424344 would be shown
    // as 'ABCD'.
    std::snprintf(uniqueId, sizeof uniqueId, "\nUnique ID       '%c%c%c%c' (0x%08X)\n", static_cast<char>(id >> 24),
                  static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id), id);
    char flags[32];
    std::snprintf(flags, sizeof flags, "\nFlags           0x%08X: ", static_cast<unsigned>(expected::kFlags));
    // Stays empty if no row of the table has exactly the default value; the parameter line is then
    // expected to show "".
    const char* defaultDisplay = "";
    for (const expected::Display& display : expected::kDisplays) {
        if (display.value == expected::kAsym.defaultValue) {
            defaultDisplay = display.text;
            break;
        }
    }
    char parameter[160];
    // The quotes are added before padding and count towards the width of 10: a four-letter name
    // takes 6 characters and is followed by 4 spaces of padding.
    std::snprintf(parameter, sizeof parameter, "  %-3d name %-10s label %-10s display %-10s value %.9g, automatable\n",
                  static_cast<int>(expected::kAsym.index), quoted(expected::kAsym.name).c_str(),
                  quoted(expected::kAsym.label).c_str(), quoted(defaultDisplay).c_str(),
                  static_cast<double>(expected::kAsym.defaultValue));
    std::string capabilities;
    for (const char* capability : expected::kCapabilities) {
        capabilities += (capabilities.empty() ? "" : ", ") + std::string(capability);
    }
    std::string chunk;
    // The bytes must be unsigned: a negative char would be widened to eight hex digits, while hex
    // has room for two and the terminator.
    for (unsigned char byte : expected::chunkFor(expected::kAsym.defaultValue)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        chunk += (chunk.empty() ? "" : " ") + std::string(hex);
    }
    const std::string chunkBytes = std::to_string(expected::kChunkBytes);
    // A leading line feed ties a fact to the start of a line, and a trailing one to its end. The
    // tail fact has no trailing one, so more text may follow it.
    const std::string facts[] = {
        "\nName            " + quoted(expected::kEffectName) + "\n",
        "\nVendor          " + quoted(expected::kVendor) + "\n",
        "\nProduct         " + quoted(expected::kProduct) + "\n",
        "\nVendor version  " + std::to_string(expected::kVendorVersion) + "\n",
        "\nCategory        effect (1)\n",
        uniqueId,
        "\nVST version     2.4 (2400)\n",
        "\nAudio           " + std::to_string(expected::kNumInputs) + " inputs, " +
            std::to_string(expected::kNumOutputs) + " outputs, latency " + std::to_string(expected::kInitialDelay) +
            " samples\n",
        "\nTail            0 samples",
        std::string(flags) +
            "32-bit processing (processReplacing); 64-bit processing (processDoubleReplacing); saves its state as a "
            "chunk; no editor window\n",
        "\nParameters      " + std::to_string(expected::kNumParams) + "\n" + parameter,
        "\n  yes           " + capabilities + "\n",
        "\n  cannot tell   (none)\n",
        "\nState chunk     " + chunkBytes + " bytes (bank), " + chunkBytes + " bytes (program); now " + chunk + "\n",
    };
    for (const std::string& fact : facts) {
        EXPECT_NE(text.find(fact), std::string::npos) << "missing: " << fact << "\nin:\n" << text;
    }
    for (const char* refused : {"receiveVstMidiEvent", "bypass", "2in2out"}) {
        const std::size_t noLine = text.find("\n  no            ");
        ASSERT_NE(noLine, std::string::npos) << text;
        // noLine points at the line feed before the line, so the search for the end starts one
        // further on; from noLine itself it would find that same line feed and give an empty line.
        const std::string line = text.substr(noLine, text.find('\n', noLine + 1) - noLine);
        EXPECT_NE(line.find(std::string(" ") + refused + ","), std::string::npos) << refused << " in " << line;
    }
}

}  // namespace tavelmorine::test
