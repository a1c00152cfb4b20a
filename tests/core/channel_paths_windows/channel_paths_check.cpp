// The differential check of the one-channel kernel's dispatch paths, as a
// plain program for the Windows builds (run under Wine from the Linux suite):
// every path this CPU runs and the public kernel against the literal form, at
// every floating-point mode, on adversarial signals, results next to float
// midpoints and tiny results. Prints one line per path and mode; exits 1 on
// any difference.
#include <cstdio>

#include "channel_path_comparison.h"
#include "core/channel_extended_dither.h"
#include "core/channel_paths.h"

int main() {
    using namespace tavelmorine;
    using namespace tavelmorine::test;
    std::printf("pointer size %d, long double %d significand bits, selected path %s\n",
                static_cast<int>(sizeof(void*)), LDBL_MANT_DIG, kernelPathName(selectedChannelPath()));
    bool failed = false;
    int vectorPaths = 0;
    for (KernelPath path : kChannelPaths) {
        if (path == KernelPath::literal) continue;
        if (!channelPathAvailable(path)) {
            std::printf("%-8s not available on this CPU\n", kernelPathName(path));
            continue;
        }
        ++vectorPaths;
        for (const FloatModes& modes : kFloatModes) {
            ChannelTally signals, midpoints, tiny;
            compareChannelPath(path, 1234, modes.bits, signals);
            const int missing = compareMidpointCases(path, modes.bits, midpoints);
            compareTinyResults(path, modes.bits, tiny);
            std::printf("%-8s %-8s signals %lld frames, %lld differences; midpoints %lld frames, %lld differences, "
                        "%d not found; tiny %lld frames, %lld differences\n",
                        kernelPathName(path), modes.name, signals.frames, signals.differences, midpoints.frames,
                        midpoints.differences, missing, tiny.frames, tiny.differences);
            failed = failed || signals.differences != 0 || midpoints.differences != 0 || missing != 0 ||
                     tiny.differences != 0 || signals.frames == 0 || midpoints.frames == 0;
        }
    }
    // The public kernel: whatever path it selected.
    std::vector<float> input(1000);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    std::vector<float> expected(input.size()), actual(input.size());
    ChannelState a, b;
    a.noise = b.noise = 0xFFFFFFD7u;
    processChannelExtendedDitherLiteral(input.data(), expected.data(), 1000, 1, driveFromAsym(0.75f), a);
    processChannelExtendedDither(input.data(), actual.data(), 1000, 1, driveFromAsym(0.75f), b);
    long long publicDifferences = 0;
    for (std::size_t i = 0; i < input.size(); ++i) publicDifferences += identicalBits(expected[i], actual[i]) ? 0 : 1;
    if (!identicalStates(a, b)) ++publicDifferences;
    std::printf("public   1000 frames, %lld differences\n", publicDifferences);
    failed = failed || publicDifferences != 0;
    if (vectorPaths == 0) {
        std::printf("no vector path ran\n");
        failed = true;
    }
    std::printf(failed ? "FAILED\n" : "all paths identical to the literal form\n");
    return failed ? 1 : 0;
}
