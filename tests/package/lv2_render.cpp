// Renders a stereo 32-bit float WAV file through an LV2 plug-in's library,
// opened the way a host opens it and driven through its descriptor alone:
//   lv2_render LIBRARY IN.wav OUT.wav ASYM
// For the release archive checks of a build that lilv on this machine cannot
// load (another processor's, run under its emulator). Blocks of 512 frames,
// the control port (index 4) at ASYM; OUT holds the fmt and data chunks only.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>

namespace {

// Turns a WAV file into interleaved samples, feeds them to the plug-in as separate left and right
// blocks, and joins the output into a new WAV file. Everything is read and checked before the
// plug-in is instantiated, and the output is written after the library is closed. Header fields
// are copied as raw bytes in both directions, which relies on a little-endian processor. Wrong
// usage exits with 2, any failure reported after that with 1.
std::uint32_t word(const std::vector<char>& data, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, data.data() + at, 4);
    return value;
}

// The interleaved samples of a stereo float WAV file; empty when it is not one.
std::vector<float> readStereoFloat(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The size test comes first because the comparisons read 12 bytes. A file that cannot be
    // opened yields no data and ends here too.
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return {};
    }
    bool stereoFloat = false;
    // Walks the chunks, each an 8-byte header followed by its content; the condition guarantees
    // that the size field can be read.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::uint32_t size = word(data, at + 4);
        if (at + 8 + size > data.size()) return {};
        // The bit depth sits in bytes 14 and 15 of the chunk's content, hence the minimum of 16.
        // Format tag 3 means IEEE float.
        if (std::memcmp(data.data() + at, "fmt ", 4) == 0 && size >= 16) {
            std::uint16_t tag, channels, bits;
            std::memcpy(&tag, data.data() + at + 8, 2);
            std::memcpy(&channels, data.data() + at + 10, 2);
            std::memcpy(&bits, data.data() + at + 22, 2);
            stereoFloat = tag == 3 && channels == 2 && bits == 32;
        } else if (std::memcmp(data.data() + at, "data", 4) == 0 && stereoFloat) {
            // Keeps whole frames of 8 bytes: a size of 20 gives 2 frames, so 4 samples, and the
            // last 4 bytes are dropped.
            std::vector<float> samples(size / 8 * 2);
            std::memcpy(samples.data(), data.data() + at + 8, samples.size() * 4);
            return samples;
        }
        // Chunks are padded to an even length, so one of 5 bytes moves the position by 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

bool writeStereoFloat(const char* path, const std::vector<float>& samples) {
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
    // The RIFF size counts everything after its own field: 36 bytes of headers plus the samples,
    // so 44 for one frame. The rate matches the one given to instantiate, not one read from the
    // input.
    const std::uint32_t riffSize = 4 + 8 + 16 + 8 + bytes, fmtSize = 16, rate = 48000, byteRate = rate * 8;
    const std::uint16_t tag = 3, channels = 2, align = 8, bits = 32;
    std::ofstream file(path, std::ios::binary);
    auto put = [&file](const void* p, std::size_t n) { file.write(static_cast<const char*>(p), static_cast<std::streamsize>(n)); };
    put("RIFF", 4);
    put(&riffSize, 4);
    // Covers both the form type and the name of the first chunk.
    put("WAVEfmt ", 8);
    put(&fmtSize, 4);
    put(&tag, 2);
    put(&channels, 2);
    put(&rate, 4);
    put(&byteRate, 4);
    put(&align, 2);
    put(&bits, 2);
    put("data", 4);
    put(&bytes, 4);
    put(samples.data(), bytes);
    // A failed open leaves the stream in a failed state in which later writes do nothing, so put
    // needs no checks of its own.
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: lv2_render LIBRARY IN.wav OUT.wav ASYM\n");
        return 2;
    }
    // RTLD_NOW resolves all function symbols at load, so a missing one is reported here and not in
    // the middle of the render.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "lv2_render: %s\n", dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    const LV2_Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
    if (descriptor == nullptr) {
        std::fprintf(stderr, "lv2_render: %s has no descriptor 0\n", argv[1]);
        return 1;
    }
    const std::vector<float> input = readStereoFloat(argv[2]);
    if (input.empty()) {
        std::fprintf(stderr, "lv2_render: %s is not a stereo 32-bit float WAV file\n", argv[2]);
        return 1;
    }
    std::string bundle = argv[1];
    // Keeps the final slash: dir/x.so gives dir/. Without a slash, npos plus 1 wraps to 0 and the
    // path is empty.
    bundle = bundle.substr(0, bundle.find_last_of('/') + 1);
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, bundle.c_str(), kNoFeatures);
    if (instance == nullptr) {
        std::fprintf(stderr, "lv2_render: instantiate answered null\n");
        return 1;
    }
    constexpr std::size_t kBlock = 512;
    float asym = std::strtof(argv[4], nullptr);
    float inLeft[kBlock], inRight[kBlock], outLeft[kBlock], outRight[kBlock];
    float* const ports[] = {inLeft, inRight, outLeft, outRight};
    // The plug-in is handed addresses, so these buffers serve all blocks and have to outlive the
    // last run.
    for (std::uint32_t port = 0; port < 4; ++port) descriptor->connect_port(instance, port, ports[port]);
    descriptor->connect_port(instance, 4, &asym);
    descriptor->activate(instance);
    const std::size_t frames = input.size() / 2;
    std::vector<float> output(input.size());
    for (std::size_t start = 0; start < frames; start += kBlock) {
        // 1300 frames run as 512, 512 and 276.
        const std::size_t count = frames - start < kBlock ? frames - start : kBlock;
        for (std::size_t i = 0; i < count; ++i) {
            inLeft[i] = input[2 * (start + i)];
            inRight[i] = input[2 * (start + i) + 1];
        }
        descriptor->run(instance, static_cast<std::uint32_t>(count));
        // Copies just the frames of this run; after a short last block the rest of the buffers
        // still holds older samples.
        for (std::size_t i = 0; i < count; ++i) {
            output[2 * (start + i)] = outLeft[i];
            output[2 * (start + i) + 1] = outRight[i];
        }
    }
    // The library has to stay loaded until cleanup returns, as these functions are its code.
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
    dlclose(library);
    if (!writeStereoFloat(argv[3], output)) {
        std::fprintf(stderr, "lv2_render: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
