// Exhaustive checks behind the fast stereo paths, too slow for every test run
// (a few minutes): ctest label "long", or run the program directly.
//  1. The one-comparison closeness test against decorrelateRight's two
//     comparisons, for all 2^32 differences of the two states.
//  2. The float exponent read from the bits of the float widened to double,
//     turned into 2^(e+62), against frexp and ldexp, for all 2^32 floats.
//  3. Every vector path at asym 0.5 (guard and dither only) against the
//     literal form, on all 2^32 float bit patterns as input samples.
//  4. Where long double is the x87 format: the integer form of the extended
//     dither against the x87 form for every generator state, each paired
//     with a double near a float midpoint (2^32 pairs), at the default modes
//     and again under flush-to-zero and denormals-are-zero.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/dither.h"
#include "core/extended_dither_portable.h"
#include "core/noise.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_noise.h"
#include "core/stereo_paths.h"

namespace {

bool sameBits(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, 4) == 0;
}

long long checkCloseness() {
    long long differences = 0;
    std::uint32_t right = 0x9E3779B9u;
    std::uint64_t d = 0;
    do {
        const auto difference = static_cast<std::uint32_t>(d);
        const std::uint32_t left = right + difference;
        const bool twoComparisons = left - right < tavelmorine::kDecorrelationWindow ||
                                    right - left < tavelmorine::kDecorrelationWindow;
        if (twoComparisons != tavelmorine::withinDecorrelationWindow(left, right)) ++differences;
        right = right * 1664525u + 1013904223u;  // move the pair around the circle too
    } while (++d != (std::uint64_t{1} << 32));
    return differences;
}

// The bit form used by the vector paths, one value at a time.
double stepFromBits(float value) {
    const double widened = value;
    std::uint64_t bits;
    std::memcpy(&bits, &widened, 8);
    const std::uint64_t power = bits & 0x7FF0000000000000u;
    if (power == 0) return 0x1p62;
    std::uint64_t stepBits = power + (std::uint64_t{tavelmorine::kExponentOffset + 1} << 52);
    double step;
    std::memcpy(&step, &stepBits, 8);
    return step;
}

long long checkExponents() {
    long long differences = 0;
    std::uint64_t pattern = 0;
    do {
        const auto bits = static_cast<std::uint32_t>(pattern);
        float value;
        std::memcpy(&value, &bits, 4);
        const double literal = tavelmorine::ditherStep(tavelmorine::floatExponent(value));
        const double fromBits = stepFromBits(value);
        if (std::isfinite(value)) {
            if (std::memcmp(&literal, &fromBits, 8) != 0) ++differences;
        } else if (!std::isfinite(value + fromBits * 1e-30)) {
            // Infinity and NaN: any finite step leaves the sum as it is.
        } else {
            ++differences;
        }
    } while (++pattern != (std::uint64_t{1} << 32));
    return differences;
}

long long checkPaths(tavelmorine::KernelPath path) {
    constexpr int kBlock = 4096;
    std::vector<float> left(kBlock), right(kBlock), expectL(kBlock), expectR(kBlock), actualL(kBlock), actualR(kBlock);
    tavelmorine::ChannelState el, er;
    el.noise = 0xFFFFFFD7u;
    er.noise = 0xFFFFB7DDu;
    tavelmorine::ChannelState al = el, ar = er;
    long long differences = 0;
    for (std::uint64_t start = 0; start < (std::uint64_t{1} << 32); start += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const auto bits = static_cast<std::uint32_t>(start + static_cast<std::uint64_t>(i));
            const std::uint32_t mirrored = bits ^ 0x80000000u;
            std::memcpy(&left[i], &bits, 4);
            std::memcpy(&right[i], &mirrored, 4);
        }
        const float* in[2] = {left.data(), right.data()};
        float* expected[2] = {expectL.data(), expectR.data()};
        float* actual[2] = {actualL.data(), actualR.data()};
        tavelmorine::processStereoFloatLiteral(in, expected, kBlock, 0.5f, el, er);
        tavelmorine::processStereoFloatOn(path, in, actual, kBlock, 0.5f, al, ar);
        for (int i = 0; i < kBlock; ++i) {
            if (!sameBits(expectL[i], actualL[i]) || !sameBits(expectR[i], actualR[i])) ++differences;
        }
    }
    if (el.noise != al.noise || er.noise != ar.noise) ++differences;
    return differences;
}

#if defined(__SSE__)
// Every state n from 1 to 2^32 - 1 with an output from a sequence that
// visits every float exponent: a float near the state's own bits, the
// midpoint above it, moved by up to three doubles either way.
long long checkExtendedForms() {
    long long differences = 0;
    std::uint64_t walk = 0x243F6A8885A308D3u;
    for (std::uint64_t n = 1; n < (std::uint64_t{1} << 32); ++n) {
        walk = walk * 6364136223846793005u + 1442695040888963407u;
        const auto noise = static_cast<std::uint32_t>(n);
        std::uint32_t bits = static_cast<std::uint32_t>(walk >> 32);
        bits = (bits & 0x807FFFFFu) | (static_cast<std::uint32_t>((walk >> 20) % 255) << 23);
        float value;
        std::memcpy(&value, &bits, 4);
        const double midpoint = (static_cast<double>(value) + static_cast<double>(std::nextafter(value, INFINITY))) / 2;
        std::uint64_t outBits;
        std::memcpy(&outBits, &midpoint, 8);
        outBits += (walk >> 8) % 7 - 3;
        double out;
        std::memcpy(&out, &outBits, 8);
        if ((n & 0xFFFF) == 0) out = static_cast<double>(value);  // now and then an exact float
        const float x87 = tavelmorine::ditherToFloatExtended(out, noise);
        const float portable = tavelmorine::ditherToFloatExtendedPortable(out, noise);
        if (!sameBits(x87, portable)) ++differences;
    }
    return differences;
}
#endif

}  // namespace

int main() {
    bool failed = false;
    const long long close = checkCloseness();
    std::printf("closeness: 2^32 differences, %lld disagree\n", close);
    const long long exponents = checkExponents();
    std::printf("exponent bits: 2^32 floats, %lld disagree\n", exponents);
    failed = close != 0 || exponents != 0;
    for (tavelmorine::KernelPath path : tavelmorine::kStereoPaths) {
        if (path == tavelmorine::KernelPath::literal || !tavelmorine::stereoPathAvailable(path)) continue;
        const long long paths = checkPaths(path);
        std::printf("%s at asym 0.5: 2^32 float inputs per channel, %lld differ\n", tavelmorine::kernelPathName(path),
                    paths);
        failed = failed || paths != 0;
    }
    if constexpr (tavelmorine::kHasExtendedPrecision) {
#if defined(__SSE__)
        for (const unsigned modes : {0u, 0x8040u}) {
            const unsigned saved = _mm_getcsr();
            _mm_setcsr(saved | modes);
            const long long extended = checkExtendedForms();
            _mm_setcsr(saved);
            std::printf("extended dither, integer against x87 form%s: 2^32 - 1 pairs, %lld differ\n",
                        modes ? " (flush-to-zero)" : "", extended);
            failed = failed || extended != 0;
        }
#endif
    } else {
        std::printf("extended dither: no x87 form on this processor to compare with\n");
    }
    std::printf(failed ? "FAILED\n" : "all exhaustive checks passed\n");
    return failed ? 1 : 0;
}
