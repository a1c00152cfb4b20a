// Prints the signal core's output bits for a fixed programme of inputs, so the
// Linux, 64-bit Windows and 32-bit Windows builds can be compared byte for byte.
//   core_bits fma           hashes of the fused multiply-add over hard and random cases
//   core_bits render FILE   raw float and double outputs of the block processors
//   core_bits channel FILE  raw outputs of the one-channel form with the extended
//                           dither, seeded from rand, with and without the
//                           flush-to-zero modes of an Audio Unit render, and of
//                           the extended dither where it parts from the double form
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/channel_extended_dither.h"
#include "core/channel_saturator.h"
#include "core/channel_state.h"
#include "core/dither.h"
#include "core/extended_dither_portable.h"
#include "core/noise.h"
#include "core/fused_multiply_add.h"
#include "core/stereo_block.h"
#include "../reference/reference_values.h"

#if !defined(__aarch64__)
#include <xmmintrin.h>
#endif

namespace {

using namespace tavelmorine;

using namespace tavelmorine::reference;

double fromBits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
std::uint64_t toBits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return std::isnan(x) ? 0x7FF8000000000000u : b;  // every NaN counts as one
}

struct Hash {
    std::uint64_t value = 1469598103934665603u;
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= 1099511628211u;
        }
    }
};

std::uint64_t splitmix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

int runFma() {
    int ours = 0, library = 0;
    for (const FmaCase& k : kFmaCases) {
        const double a = fromBits(k.a), b = fromBits(k.b), c = fromBits(k.c), expected = fromBits(k.expected);
        if (toBits(softwareFma(a, b, c)) != toBits(expected)) ++ours;
        if (toBits(fusedMultiplyAdd(a, b, c)) != toBits(expected)) ++ours;
        if (toBits(std::fma(a, b, c)) != toBits(expected)) ++library;
    }
    Hash software, selected;
    std::uint64_t state = 42;
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = fromBits(splitmix(state)), b = fromBits(splitmix(state));
        double c = fromBits(splitmix(state));
        if (i % 3 == 0) c = -(a * b);
        if (i % 3 == 1) c = (a * b) * 0x1p-54;
        software.add(toBits(softwareFma(a, b, c)));
        selected.add(toBits(fusedMultiplyAdd(a, b, c)));
    }
    std::printf("hard-case mismatches of our fma: %d of %zu\n", ours, 2 * std::size(kFmaCases));
    std::printf("hard-case mismatches of the C library's fma: %d of %zu\n", library, std::size(kFmaCases));
    std::printf("fma unit used: %s\n", fmaUsesHardware() ? "yes" : "no");
    std::printf("software fma hash: %016" PRIx64 "\n", software.value);
    std::printf("selected fma hash: %016" PRIx64 "\n", selected.value);
    return ours == 0 ? 0 : 1;
}

// A sine-like wave from basic arithmetic only: C libraries' sin differ in the
// last bit, and the input must be the same on every build.
double parabolicWave(std::size_t i) {
    const double phase = static_cast<double>(i % 200) / 100.0 - 1.0;  // -1 .. 1
    return 4.0 * phase * (1.0 - (phase < 0 ? -phase : phase));
}

// A programme that reaches every branch: music, silence, subnormals, huge
// values, NaN and infinity, with asym changing between blocks.
std::vector<double> programme(std::size_t frames, std::uint64_t seed) {
    std::vector<double> v(frames);
    std::uint64_t s = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        const double r = static_cast<double>(splitmix(s) >> 11) * 0x1p-53 * 2 - 1;
        const std::size_t section = (i / 997) % 8;
        switch (section) {
            case 0: v[i] = 0.8 * parabolicWave(i) + 0.1 * r; break;
            case 1: v[i] = 0.0; break;
            case 2: v[i] = r * 1e-40; break;
            case 3: v[i] = r * 3.0; break;
            case 4: v[i] = (i % 101 == 0) ? std::numeric_limits<double>::quiet_NaN() : r; break;
            case 5: v[i] = (i % 211 == 0) ? std::numeric_limits<double>::infinity() : 1.8 * r; break;
            case 6: v[i] = r * 1e-20; break;
            default: v[i] = r; break;
        }
    }
    return v;
}

// path opened for writing, or null with the reason on stderr.
std::FILE* openOutput(const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) std::fprintf(stderr, "cannot write %s\n", path);
    return out;
}

// A channel's history, as the bits of its doubles.
void writeHistory(const ChannelState& state, std::FILE* out) {
    for (double h : state.history) {
        const std::uint64_t b = toBits(h);
        std::fwrite(&b, sizeof b, 1, out);
    }
}

int runRender(const char* path) {
    std::FILE* out = openOutput(path);
    if (!out) return 2;
    constexpr std::size_t kFrames = 8000;
    const std::vector<double> left = programme(kFrames, 1), right = programme(kFrames, 2);
    const float asyms[] = {0.75f, 0.0f, 0.25f, 0.5f, 1.0f, 0.5f + 0x1p-24f, 1.5f, -0.5f, 0.6f};
    const int blocks[] = {512, 1, 7, 0, 333, 1024, 64, 2027, 17};
    for (int precision = 0; precision < 2; ++precision) {
        ChannelState l, r;
        l.noise = 0xFFFFFFD7u;  // the seeds of a first instance on a Windows thread
        r.noise = 0xFFFFB7DDu;
        std::size_t done = 0;
        for (std::size_t block = 0; done < kFrames; ++block) {
            const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(blocks[block % std::size(blocks)]), kFrames - done);
            const float asym = asyms[block % std::size(asyms)];
            if (precision == 0) {
                std::vector<float> inL(size), inR(size), outL(size), outR(size);
                for (std::size_t i = 0; i < size; ++i) {
                    inL[i] = static_cast<float>(left[done + i]);
                    inR[i] = static_cast<float>(right[done + i]);
                }
                const float* in[2] = {inL.data(), inR.data()};
                float* o[2] = {outL.data(), outR.data()};
                processStereoFloat(in, o, static_cast<std::int32_t>(size), asym, l, r);
                for (std::size_t i = 0; i < size; ++i) {
                    const float pair[2] = {std::isnan(outL[i]) ? NAN : outL[i], std::isnan(outR[i]) ? NAN : outR[i]};
                    std::fwrite(pair, sizeof(float), 2, out);
                }
            } else {
                std::vector<double> outL(size), outR(size);
                const double* in[2] = {left.data() + done, right.data() + done};
                double* o[2] = {outL.data(), outR.data()};
                processStereoDouble(in, o, static_cast<std::int32_t>(size), asym, l, r);
                for (std::size_t i = 0; i < size; ++i) {
                    const std::uint64_t pair[2] = {toBits(outL[i]), toBits(outR[i])};
                    std::fwrite(pair, sizeof(std::uint64_t), 2, out);
                }
            }
            done += size;
        }
        const std::uint64_t state[2] = {l.noise, r.noise};
        std::fwrite(state, sizeof state, 1, out);
        writeHistory(l, out);
        writeHistory(r, out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}

// Flush-to-zero on or off: MXCSR's FTZ and DAZ, or FPCR.FZ on ARM.
void setFlushToZero(bool on) {
#if defined(__aarch64__)
    std::uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr = on ? (fpcr | (std::uint64_t{1} << 24)) : (fpcr & ~(std::uint64_t{1} << 24));
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
#else
    _mm_setcsr(on ? (_mm_getcsr() | 0x8040u) : (_mm_getcsr() & ~0x8040u));
#endif
}

int runChannel(const char* path) {
    std::FILE* out = openOutput(path);
    if (!out) return 2;
    constexpr std::size_t kFrames = 8000;
    const std::vector<double> programmed = programme(kFrames, 3);
    std::vector<float> input(kFrames), output(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) input[i] = static_cast<float>(programmed[i]);
    // Values on and near float midpoints, where the extended sum decides.
    for (std::size_t i = 0; i < kFrames; i += 5) input[i] = std::nextafter(input[i], 2.0f);
    const float asyms[] = {0.5f, 0.75f, 0.0f, 0.6f, 1.0f, 0.5f + 0x1p-24f, 0.25f};
    for (const bool flushing : {false, true}) {
        ChannelState state;
        seedNoise(state);  // the C library's own sequence, the same on every glibc
        std::size_t done = 0;
        for (std::size_t block = 0; done < kFrames; ++block) {
            const std::size_t size = std::min<std::size_t>(61 + 300 * (block % 4), kFrames - done);
            const double drive = driveFromAsym(asyms[block % std::size(asyms)]);
            setFlushToZero(flushing);
            processChannelExtendedDither(input.data() + done, output.data() + done, static_cast<std::uint32_t>(size), 1,
                                         drive, state);
            setFlushToZero(false);
            done += size;
        }
        for (float value : output) {
            const float canonical = std::isnan(value) ? NAN : value;
            std::fwrite(&canonical, sizeof canonical, 1, out);
        }
        const std::uint64_t noise = state.noise;
        std::fwrite(&noise, sizeof noise, 1, out);
        writeHistory(state, out);
    }
    // Pairs on which the extended and the double form part, found with the
    // integer form (the same search on every processor), then put through
    // the build's own extended form: the x87 unit's on x86.
    std::uint64_t seed = 17;
    int found = 0;
    while (found < 64) {
        const auto bits = static_cast<std::uint32_t>(splitmix(seed));
        const std::uint32_t field = 1 + static_cast<std::uint32_t>(splitmix(seed) % 253);
        float value;
        const std::uint32_t valueBits = (bits & 0x807FFFFFu) | (field << 23);
        std::memcpy(&value, &valueBits, sizeof value);
        const double midpoint = (static_cast<double>(value) + static_cast<double>(std::nextafter(value, INFINITY))) / 2;
        const double near = fromBits(toBits(midpoint) + splitmix(seed) % 5 - 2);
        const auto noise = static_cast<std::uint32_t>(splitmix(seed)) | 1u;
        if (ditherToFloatExtendedPortable(near, noise) == ditherToFloat(near, noise)) continue;
        ++found;
        for (const bool flushing : {false, true}) {
            setFlushToZero(flushing);
            const float dithered = ditherToFloatExtended(near, noise);
            setFlushToZero(false);
            std::fwrite(&dithered, sizeof dithered, 1, out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "fma") == 0) return runFma();
    if (argc == 3 && std::strcmp(argv[1], "render") == 0) return runRender(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "channel") == 0) return runChannel(argv[2]);
    std::fprintf(stderr, "usage: core_bits fma | core_bits render FILE | core_bits channel FILE\n");
    return 2;
}
