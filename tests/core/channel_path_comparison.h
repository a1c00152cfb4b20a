#pragma once

// The differential check of the one-channel kernel's dispatch paths against
// the literal form, shared by the GoogleTest suite and the plain program that
// the Windows builds run under Wine. Output bits (all NaNs equal) and final
// states, at each floating-point mode the kernel may run under.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/channel_block_literal.h"
#include "core/channel_paths.h"
#include "core/dither.h"
#include "core/noise.h"
#include "stereo_signals.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace tavelmorine::test {

// MXCSR bits: flush-to-zero and denormals-are-zero, as the Audio Unit's
// render sets them, and each on its own.
struct FloatModes {
    const char* name;
    unsigned bits;
};
inline constexpr FloatModes kFloatModes[] = {
    {"default", 0x0000u}, {"ftz+daz", 0x8040u}, {"ftz", 0x8000u}, {"daz", 0x0040u}};

// Runs f with the given modes added to the thread's and restores them.
template <typename F>
void withModes(unsigned bits, F f) {
#if defined(__SSE__) || defined(__x86_64__)
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | bits);
    f();
    _mm_setcsr(saved);
#else
    (void)bits;
    f();
#endif
}

// Bit equality with every NaN equal to every other, as in the stereo checks:
// a NaN's sign and payload depend on the operand order each compiler chose
// for the literal form.
template <typename T>
bool identicalBits(T a, T b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool identicalStates(const ChannelState& a, const ChannelState& b) {
    for (int j = 0; j < 4; ++j) {
        if (!identicalBits(a.history[j], b.history[j])) return false;
    }
    return a.noise == b.noise;
}

struct ChannelTally {
    long long frames = 0;
    long long differences = 0;
};

// One block on the literal form and on a path from equal states, the path
// on its own buffer (stride 1), interleaved in place with a neighbour that
// must stay untouched (stride 2), or strided into a separate buffer (stride 3).
inline void compareChannelBlock(KernelPath path, const std::vector<float>& input, int layout, double drive,
                                ChannelState& expectedState, ChannelState& actualState, unsigned modes,
                                const char* what, ChannelTally& tally) {
    const auto frames = static_cast<std::uint32_t>(input.size());
    std::vector<float> expected(input.size());
    withModes(modes, [&] {
        processChannelExtendedDitherLiteral(input.data(), expected.data(), frames, 1, drive, expectedState);
    });
    const std::uint32_t stride = layout == 0 ? 1u : (layout == 1 ? 2u : 3u);
    std::vector<float> source(input.size() * stride, 7.0f), destination(input.size() * stride, 5.0f);
    for (std::size_t i = 0; i < input.size(); ++i) source[i * stride] = input[i];
    float* out = layout == 1 ? source.data() : destination.data();
    withModes(modes, [&] {
        processChannelExtendedDitherOn(path, source.data(), out, frames, stride, drive, actualState);
    });
    tally.frames += frames;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!identicalBits(expected[i], out[i * stride])) {
            if (tally.differences++ < 5) {
                std::printf("  %s: %s, %u frames, stride %u, frame %zu: expected %a, got %a\n",
                            kernelPathName(path), what, frames, stride, i, static_cast<double>(expected[i]),
                            static_cast<double>(out[i * stride]));
            }
        }
        for (std::size_t k = 1; k < stride; ++k) {
            const float untouched = layout == 1 ? 7.0f : 5.0f;
            if (!identicalBits(untouched, out[i * stride + k]) && tally.differences++ < 5) {
                std::printf("  %s: %s, stride %u: another channel's sample was written\n", kernelPathName(path),
                            what, stride);
            }
        }
    }
    if (!identicalStates(expectedState, actualState) && tally.differences++ < 5) {
        std::printf("  %s: %s, %u frames: final states differ\n", kernelPathName(path), what, frames);
    }
}

// Random and adversarial material (the stereo checks' signals), every edge
// asym and block size, three blocks in a row from shared states.
inline void compareChannelPath(KernelPath path, std::uint64_t seed, unsigned modes, ChannelTally& tally) {
    std::mt19937_64 rng(seed);
    for (float asym : edgeAsyms()) {
        const double drive = driveFromAsym(asym);
        for (int size : testBlockSizes()) {
            const int kind = static_cast<int>(rng() % kSignalKinds);
            ChannelState expected;
            expected.noise = static_cast<std::uint32_t>(rng()) | 1u;
            if (rng() % 3 == 0) {
                for (double& h : expected.history) h = std::nan("");
            } else if (rng() % 2 == 0) {
                for (double& h : expected.history) h = std::uniform_real_distribution<double>(-0.1, 0.1)(rng);
            }
            ChannelState actual = expected;
            for (int block = 0; block < 3; ++block) {
                const std::vector<float> input = testSignal<float>((kind + block) % kSignalKinds, size, asym, rng);
                compareChannelBlock(path, input, static_cast<int>(rng() % 3), drive, expected, actual, modes,
                                    "signal", tally);
            }
        }
    }
}

// A start state for which the result of frame `frame` (the same sample
// repeated) lies `offset` units in the last place of a double away from a
// float midpoint, with a generator state for which the 80-bit dither and the
// double one round that result to different floats: the case where a vector
// path must not trust its double sum. Built by tuning one entry of the
// starting history, which moves the frame's gain in steps far below a
// double's last place, then drawing seeds. The first four frames can be
// tuned so (from the fifth on, every difference comes from the block's own
// samples). False if none was found.
struct MidpointCase {
    ChannelState start;
    float sample;
    double drive;
};

// From history [h0, 0, 0, 0] with c added at slot, h0 the sample's own
// removed part: the differences of the first frames are small multiples of c.
inline double tunedResult(float sample, double drive, double h0, int slot, double c, int frame) {
    ChannelState probe;
    probe.history[0] = h0;
    probe.history[slot] += c;
    double result = 0.0;
    for (int i = 0; i <= frame; ++i) result = saturateSample(probe, sample, drive);
    return result;
}

// A c for which the result is exactly target, by secant steps and then
// single steps of c; false when the gain's rounding skips target.
inline bool tuneTo(float sample, double drive, double h0, int slot, int frame, double target, double slope,
                   double& c) {
    for (int iteration = 0; iteration < 4000; ++iteration) {
        const double r = tunedResult(sample, drive, h0, slot, c, frame);
        if (r == target) return true;
        const double step = (target - r) / slope;
        if (std::fabs(step) > std::fabs(c) * 1e-13) {
            c += step;
        } else {
            c = std::nextafter(c, (r < target) == (slope > 0) ? 1e300 : -1e300);
        }
    }
    return false;
}

inline bool findMidpointCase(int frame, int offset, std::uint64_t seed, MidpointCase& found) {
    const double drive = driveFromAsym(0.75f);
    std::mt19937_64 rng(seed);
    float sample = 0.7f;
    for (int candidate = 0; candidate < 64; ++candidate, sample = std::nextafter(sample, 1.0f)) {
        ChannelState zero;
        saturateSample(zero, sample, drive);
        const double h0 = zero.history[0];
        const double base = 0x1p-20;
        int slot = 0;
        double r0 = 0.0, slope = 0.0;
        for (; slot < 4 && slope == 0.0; ++slot) {
            r0 = tunedResult(sample, drive, h0, slot, base, frame);
            slope = (tunedResult(sample, drive, h0, slot, 2 * base, frame) - r0) / base;
        }
        if (slope == 0.0) return false;
        --slot;
        // The next float midpoint in the direction c moves the result, moved by offset.
        const float nearest = static_cast<float>(r0);
        const float beyond = std::nextafter(nearest, slope > 0 ? 1.0f : 0.0f);
        double target = (static_cast<double>(nearest) + static_cast<double>(beyond)) / 2;
        if ((target - r0) / slope < 0) {
            target = (static_cast<double>(beyond) + static_cast<double>(std::nextafter(beyond, slope > 0 ? 1.0f : 0.0f))) / 2;
        }
        for (int k = 0; k < std::abs(offset); ++k) target = std::nextafter(target, offset > 0 ? 1e300 : 0.0);
        double c = base + (target - r0) / slope;
        if (!tuneTo(sample, drive, h0, slot, frame, target, slope, c)) continue;
        for (int attempt = 0; attempt < 100000; ++attempt) {
            const std::uint32_t start = static_cast<std::uint32_t>(rng()) | 1u;
            std::uint32_t n = start;
            for (int i = 0; i <= frame; ++i) advanceNoise(n);
            if (ditherToFloatExtended(target, n) == ditherToFloat(target, n)) continue;
            found.start = ChannelState{};
            found.start.history[0] = h0;
            found.start.history[slot] += c;
            found.start.noise = start;
            found.sample = sample;
            found.drive = drive;
            return true;
        }
    }
    return false;
}

// The midpoint cases at 0 to 2 units either way of each of the first four
// frames (every lane of a first vector), in blocks that end there, that run
// on in the next vector and that run over a chunk. Returns the number of
// cases not found.
inline int compareMidpointCases(KernelPath path, unsigned modes, ChannelTally& tally) {
    int missing = 0;
    for (int frame = 0; frame < 4; ++frame) {
        for (int offset = -2; offset <= 2; ++offset) {
            MidpointCase found;
            if (!findMidpointCase(frame, offset, 77 + static_cast<std::uint64_t>(8 * frame + offset + 2), found)) {
                std::printf("  no midpoint case at frame %d, offset %d\n", frame, offset);
                ++missing;
                continue;
            }
            for (int frames : {frame + 1, 8, 130}) {
                std::vector<float> input(static_cast<std::size_t>(frames), found.sample);
                ChannelState expected = found.start, actual = found.start;
                compareChannelBlock(path, input, 0, found.drive, expected, actual, modes, "midpoint", tally);
            }
        }
    }
    return missing;
}

// Results around the float subnormal range and zero, where rounding and the
// exponent read follow the denormal modes: a start history that makes the
// first frame's gain 1 - |h3| * 0.05982 nearly cancel (h1 = h2 = h4 = 0,
// h3 = history[2]), so small samples come out as tiny as 2^-129 or as zero.
inline void compareTinyResults(KernelPath path, unsigned modes, ChannelTally& tally) {
    const double drive = driveFromAsym(0.75f);
    for (const float sample : {2e-23f, -3e-22f, 1e-20f, 0.3f}) {
        ChannelState zero;
        saturateSample(zero, sample, drive);
        double h3 = 1.0 / kThirdDifferenceWeight;
        for (int k = 0; k < 40; ++k) h3 = std::nextafter(h3, 0.0);
        for (int k = 0; k < 80; ++k, h3 = std::nextafter(h3, 1e300)) {
            ChannelState expected;
            expected.history[0] = zero.history[0];
            expected.history[2] = h3;
            expected.history[3] = h3;
            expected.noise = 0x9E3779B9u + static_cast<std::uint32_t>(k);
            for (int frames : {1, 4, 9}) {
                ChannelState start = expected, actual = expected;
                compareChannelBlock(path, std::vector<float>(static_cast<std::size_t>(frames), sample), k % 3, drive,
                                    start, actual, modes, "tiny", tally);
            }
        }
    }
}

}  // namespace tavelmorine::test
