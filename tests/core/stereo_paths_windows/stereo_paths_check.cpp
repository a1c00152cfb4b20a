// The differential check of the dispatch paths, as a plain program for the
// Windows builds (run under Wine from the Linux suite): every path this CPU
// runs, and the public forms, against the literal form. Output bits with all
// NaNs equal, and final channel states. Prints one line per path; exits 1 on
// any difference.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/stereo_block.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_paths.h"
#include "stereo_signals.h"

namespace {

using tavelmorine::ChannelState;
using tavelmorine::KernelPath;

// Compares representations, not values: 0.0 and -0.0 count as different, while two NaNs match
// whatever their sign or payload. Plain == would decide both cases the other way round.
template <typename T>
bool sameBits(T a, T b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Histories go through sameBits because compare() starts some cases with NaN in them, which ==
// would report as a mismatch. The noise state is an integer and must match exactly.
bool sameStates(const ChannelState& a, const ChannelState& b) {
    for (int j = 0; j < 4; ++j) {
        if (!sameBits(a.history[j], b.history[j])) return false;
    }
    return a.noise == b.noise;
}

// Negative, so that neither public form can collide with a KernelPath value; main() starts its
// loop at the lower of the two, -2, and counts up through -1 to the real paths.
constexpr int kPublic = -1;         // the public form (whatever path it selected)
constexpr int kPublicCarried = -2;  // the same with the noise carried, as the effect runs it

// One carry per sample type for every block of the run, whatever its states.
template <typename Sample>
tavelmorine::StereoNoiseCarry& runCarry() {
    // A static in a template gives float and double one object each. It is not reset between
    // cases, so the carried form meets channel states that do not follow from the block it ran
    // last.
    static tavelmorine::StereoNoiseCarry carry;
    return carry;
}

// Routes one block to the form that path names. kPublicCarried has to be tested before path < 0,
// which it also satisfies, and the literal form has its own function instead of going through the
// On call.
template <typename Sample>
void process(int path, const Sample* const* in, Sample* const* out, int frames, float asym, ChannelState& l,
             ChannelState& r) {
    if constexpr (sizeof(Sample) == 4) {
        if (path == kPublicCarried) tavelmorine::processStereoFloat(in, out, frames, asym, l, r, runCarry<Sample>());
        else if (path < 0) tavelmorine::processStereoFloat(in, out, frames, asym, l, r);
        else if (static_cast<KernelPath>(path) == KernelPath::literal) tavelmorine::processStereoFloatLiteral(in, out, frames, asym, l, r);
        else tavelmorine::processStereoFloatOn(static_cast<KernelPath>(path), in, out, frames, asym, l, r);
    } else {
        if (path == kPublicCarried) tavelmorine::processStereoDouble(in, out, frames, asym, l, r, runCarry<Sample>());
        else if (path < 0) tavelmorine::processStereoDouble(in, out, frames, asym, l, r);
        else if (static_cast<KernelPath>(path) == KernelPath::literal) tavelmorine::processStereoDoubleLiteral(in, out, frames, asym, l, r);
        else tavelmorine::processStereoDoubleOn(static_cast<KernelPath>(path), in, out, frames, asym, l, r);
    }
}

// A frame counts as one difference even if both channels are wrong, and a state mismatch after a
// block adds one more to the same counter.
struct Tally {
    long long frames = 0;
    long long differences = 0;
};

// Runs the literal form on el and er and the path under test on al and ar, over the same input.
// The random draws do not depend on the path, so equal seeds give each path the same cases. The
// first part covers 12 asyms times 15 sizes times 3 blocks, 540 blocks in all.
template <typename Sample>
void compare(int path, std::uint64_t seed, Tally& tally) {
    std::mt19937_64 rng(seed);
    for (float asym : tavelmorine::test::edgeAsyms()) {
        for (int size : tavelmorine::test::testBlockSizes()) {
            const int kind = static_cast<int>(rng() % tavelmorine::test::kSignalKinds);
            const int layout = static_cast<int>(rng() % 3);  // separate, in place, crossed
            ChannelState el, er;
            // The forced low bit keeps a generator from starting at zero.
            el.noise = static_cast<std::uint32_t>(rng()) | 1u;
            // One case in four gives both channels the same noise state, the others draw a second
            // one.
            er.noise = rng() % 4 == 0 ? el.noise : static_cast<std::uint32_t>(rng()) | 1u;
            // In about a third of the cases the left channel starts with NaN histories while the
            // right keeps its defaults, so a path that mixes the channels up shows.
            if (rng() % 3 == 0) {
                for (double& h : el.history) h = std::nan("");
            }
            // Copied after the seeding, so both sides start equal. The states then run on through
            // the three blocks without being brought back together.
            ChannelState al = el, ar = er;
            for (int block = 0; block < 3; ++block) {
                const auto left = tavelmorine::test::testSignal<Sample>(kind, size, asym, rng);
                // The first block has the same kind on both sides, later ones differ: kind 5 on
                // the left is paired with 5, 0 and 1 on the right.
                const auto right = tavelmorine::test::testSignal<Sample>((kind + block) % tavelmorine::test::kSignalKinds, size, asym, rng);
                std::vector<Sample> expectL(left.size()), expectR(left.size());
                const Sample* in[2] = {left.data(), right.data()};
                Sample* expectOut[2] = {expectL.data(), expectR.data()};
                process<Sample>(static_cast<int>(KernelPath::literal), in, expectOut, size, asym, el, er);

                // The path gets its own copies of the input, since two of the layouts overwrite
                // them.
                std::vector<Sample> a = left, b = right, outA(left.size()), outB(left.size());
                const Sample* actualIn[2] = {a.data(), b.data()};
                Sample* out[2] = {outA.data(), outB.data()};
                const Sample* resultL = outA.data();
                const Sample* resultR = outB.data();
                if (layout == 1) {
                    out[0] = a.data();
                    out[1] = b.data();
                    resultL = a.data();
                    resultR = b.data();
                } else if (layout == 2) {
                    // Each output lands on the other channel's input. A path that stored its left
                    // result before loading the same frames of the right input would read back its
                    // own output.
                    out[0] = b.data();
                    out[1] = a.data();
                    resultL = b.data();
                    resultR = a.data();
                }
                process<Sample>(path, actualIn, out, size, asym, al, ar);
                for (int i = 0; i < size; ++i) {
                    if (!sameBits(expectL[i], resultL[i]) || !sameBits(expectR[i], resultR[i])) {
                        // The increment happens on each mismatch, but only the first five of a
                        // tally are printed.
                        if (tally.differences++ < 5) {
                            std::printf("  difference: asym %g size %d kind %d block %d frame %d\n",
                                        static_cast<double>(asym), size, kind, block, i);
                        }
                    }
                }
                if (!sameStates(el, al) || !sameStates(er, ar)) {
                    if (tally.differences++ < 5) std::printf("  state difference: asym %g size %d\n", static_cast<double>(asym), size);
                }
                tally.frames += size;
            }
        }
    }
    // A long stretch of ordinary audio in blocks of varying length.
    ChannelState el, er;
    // The seeds that stereo_seeds_test expects from the draws 41 and 18467: 0xFFFFFFD7 is
    // 4294967255, and 0xFFFFB7DD is 4294948829.
    el.noise = 0xFFFFFFD7u;
    er.noise = 0xFFFFB7DDu;
    ChannelState al = el, ar = er;
    // Then steady runs of short blocks, as live hosts send them.
    const int steady[] = {32, 64, 33, 4};
    for (int block = 0; block < 640; ++block) {
        // Asym changes at every block boundary, so nothing derived from it may be kept from the
        // block before.
        const float asym = block % 3 == 0 ? 0.5f : (block % 3 == 1 ? 0.75f : 0.1f);
        // Blocks 0 to 399 have 1 to 700 frames. The other 240 form four runs of 60: 400 to 459 at
        // 32 frames, then 64, 33 and 4.
        const int size = block < 400 ? 1 + static_cast<int>(rng() % 700) : steady[(block - 400) / 60 % 4];
        const auto left = tavelmorine::test::testSignal<Sample>(0, size, asym, rng);
        const auto right = tavelmorine::test::testSignal<Sample>(0, size, asym, rng);
        std::vector<Sample> eL(left.size()), eR(left.size()), aL(left.size()), aR(left.size());
        const Sample* in[2] = {left.data(), right.data()};
        Sample* expectOut[2] = {eL.data(), eR.data()};
        Sample* actualOut[2] = {aL.data(), aR.data()};
        process<Sample>(static_cast<int>(KernelPath::literal), in, expectOut, size, asym, el, er);
        process<Sample>(path, in, actualOut, size, asym, al, ar);
        for (int i = 0; i < size; ++i) {
            // Counted without a message; these mismatches appear only in the totals that main()
            // prints.
            if (!sameBits(eL[i], aL[i]) || !sameBits(eR[i], aR[i])) ++tally.differences;
        }
        if (!sameStates(el, al) || !sameStates(er, ar)) ++tally.differences;
        tally.frames += size;
    }
}

// The literal form's dither step, pow(2, e + 62), against the exact power of
// two for every shifted exponent a float can have (-86 to 190). Returns the
// number of exponents where this C library's pow is not exact.
int inexactPowers() {
    int inexact = 0;
    for (int n = -86; n <= 190; ++n) {
        // Volatile keeps the compiler from working out pow at build time, so the library's own
        // function is what gets tested.
        volatile int opaque = n;
        const double viaPow = std::pow(2.0, static_cast<double>(opaque));
        const double exact = std::ldexp(1.0, n);
        if (std::memcmp(&viaPow, &exact, sizeof exact) != 0) {
            std::printf("  pow(2, %d) = %a, not %a\n", n, viaPow, exact);
            ++inexact;
        }
    }
    return inexact;
}

}  // namespace

int main() {
    std::printf("pointer size %d, selected path %s\n", static_cast<int>(sizeof(void*)),
                tavelmorine::kernelPathName(tavelmorine::selectedStereoPath()));
    const int inexact = inexactPowers();
    std::printf("pow(2, n) for n in -86..190: %d inexact\n", inexact);
    // An inexact pow fails the run even if the paths agree, because the literal form they are
    // measured against depends on it.
    bool failed = inexact != 0;
    int vectorPaths = 0;
    // The cast to int matters: against the unsigned size, -2 would convert to a huge value and the
    // loop would end before its first pass. Indexes from 0 up are cast to KernelPath, so the
    // enum's values must match them.
    for (int path = kPublicCarried; path < static_cast<int>(std::size(tavelmorine::kStereoPaths)); ++path) {
        if (path >= 0) {
            const KernelPath p = static_cast<KernelPath>(path);
            // The literal form is the reference, and comparing it with itself would show nothing.
            if (p == KernelPath::literal) continue;
            if (!tavelmorine::stereoPathAvailable(p)) {
                std::printf("%-8s not available on this CPU\n", tavelmorine::kernelPathName(p));
                continue;
            }
            ++vectorPaths;
        }
        Tally floats, doubles;
        compare<float>(path, 42, floats);
        compare<double>(path, 43, doubles);
        const char* name = path == kPublicCarried ? "carried"
                           : path == kPublic      ? "public"
                                                  : tavelmorine::kernelPathName(static_cast<KernelPath>(path));
        std::printf("%-8s float %lld frames, %lld differences; double %lld frames, %lld differences\n", name,
                    floats.frames, floats.differences, doubles.frames, doubles.differences);
        failed = failed || floats.differences != 0 || doubles.differences != 0;
    }
    // The public forms are not counted here, so a CPU that offers no vector path fails the check
    // instead of passing it with nothing compared.
    if (vectorPaths == 0) {
        std::printf("no vector path ran\n");
        failed = true;
    }
    std::printf(failed ? "FAILED\n" : "all paths identical to the literal form\n");
    return failed ? 1 : 0;
}
