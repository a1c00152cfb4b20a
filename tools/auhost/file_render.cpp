/*
 * Renders a whole sound file through one unit in memory: read, split into channels, render block
 * by block, interleave again and write. The input is read completely and closed before the unit is
 * opened, and the output is opened after the last block, so a failed render leaves an existing
 * output file untouched. Each failure returns 1 with a message in error.
 */
#include "file_render.h"

#include <sndfile.h>

#include <algorithm>

namespace auhost {

namespace {

std::string describe(const char* what, OSStatus result) { return std::string(what) + " failed: " + std::to_string(result); }

}  // namespace

int renderFile(const LoadedComponent& component, const std::string& inputPath, const std::string& outputPath,
               const FileRenderOptions& options, std::string& error) {
    SF_INFO inputInfo{};
    SNDFILE* input = sf_open(inputPath.c_str(), SFM_READ, &inputInfo);
    if (input == nullptr) {
        error = inputPath + ": " + sf_strerror(nullptr);
        return 1;
    }
    const auto channels = static_cast<UInt32>(inputInfo.channels);
    const auto frames = static_cast<std::size_t>(inputInfo.frames);
    std::vector<float> interleaved(frames * channels);
    // May deliver fewer frames than the header announces, so the later steps count by read and not
    // by the header.
    const sf_count_t read = sf_readf_float(input, interleaved.data(), inputInfo.frames);
    sf_close(input);
    std::vector<std::vector<float>> planar(channels, std::vector<float>(static_cast<std::size_t>(read)));
    // Interleaved samples lie frame by frame: in stereo, frame 3 of channel 1 is at index 3 * 2 +
    // 1 = 7.
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(read); ++frame)
        for (UInt32 c = 0; c < channels; ++c) planar[c][frame] = interleaved[frame * channels + c];

    std::unique_ptr<HostedAudioUnit> unit;
    if (OSStatus result = HostedAudioUnit::open(component, unit)) {
        error = describe("open", result);
        return 1;
    }
    // The lower bound matters to the loop below: a block of 0 would never advance done.
    const UInt32 block = std::clamp<UInt32>(options.blockFrames, 1, 1156);
    SignalInput source(planar);
    OSStatus result = unit->setFormats(static_cast<double>(inputInfo.samplerate), channels, channels);
    // Each step runs only if those before it succeeded, so result holds the first failure.
    if (result == noErr) result = unit->setParameter(0, kAudioUnitScope_Global, 0, options.asym);
    if (result == noErr) result = unit->initialize();
    if (result == noErr) result = unit->attachInput(&source);
    if (result != noErr) {
        error = describe("setup", result);
        return 1;
    }

    HostBuffers buffers(channels, block);
    for (std::size_t done = 0; done < static_cast<std::size_t>(read);) {
        // The last block is cut to what remains: 1200 frames in blocks of 512 render as 512, 512
        // and 176.
        const auto count = static_cast<UInt32>(std::min<std::size_t>(block, static_cast<std::size_t>(read) - done));
        AudioUnitRenderActionFlags flags = 0;
        if ((result = unit->render(flags, count, buffers.prepare(count)))) {
            error = describe("render", result);
            return 1;
        }
        // Overwrites the input samples in place, which is possible because source holds its own
        // planar copy.
        for (UInt32 frame = 0; frame < count; ++frame)
            for (UInt32 c = 0; c < channels; ++c) interleaved[(done + frame) * channels + c] = buffers.delivered(c)[frame];
        done += count;
    }

    SF_INFO outputInfo{};
    outputInfo.samplerate = inputInfo.samplerate;
    outputInfo.channels = inputInfo.channels;
    outputInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* output = sf_open(outputPath.c_str(), SFM_WRITE, &outputInfo);
    if (output == nullptr) {
        error = outputPath + ": " + sf_strerror(nullptr);
        return 1;
    }
    // Writes as many frames as were read, so a tail that rings past the input's end is not
    // included.
    sf_writef_float(output, interleaved.data(), read);
    sf_close(output);
    return 0;
}

}  // namespace auhost
