// silence-flags: a silent input block reported silent comes back flagged
// silent; ordinary input comes back unflagged; with processing out of place
// the silent block's output is zero.
#include <cstdio>
#include <string>

#include "cases.h"
#include "driven_unit.h"

namespace auhost::check {

namespace {

constexpr UInt32 kBlock = 512;

CaseResult runSilenceFlags(CheckContext& context) {
    // Opens a new instance for each combination, so no flag or setting carries over. All bits set
    // marks a failed start or render, and nonZero then keeps the caller's value.
    auto flagsFor = [&](bool inPlace, InputKind kind, bool report, int& nonZero) {
        DrivenUnit driven(*context.component);
        // Chosen before start, so the unit already knows the mode when it is initialized.
        driven.unit().setInPlace(inPlace);
        // Starts clear, so a silence bit found afterwards was set during the render.
        AudioUnitRenderActionFlags flags = 0;
        if (driven.start(kBlock) != noErr) return AudioUnitRenderActionFlags(~0u);
        driven.input().use(kind);
        driven.input().reportSilence = report;
        if (driven.render(kBlock, flags) != noErr) return AudioUnitRenderActionFlags(~0u);
        nonZero = 0;
        for (UInt32 c = 0; c < driven.channels(); ++c)
            for (UInt32 i = 0; i < kBlock; ++i) nonZero += driven.output(c)[i] != 0.0f;
        return flags;
    };
    int nonZeroInPlace = 0, nonZeroOut = 0, nonZeroOrdinary = 0;
    const auto silentInPlace = flagsFor(true, InputKind::Silent, true, nonZeroInPlace);
    const auto silentOut = flagsFor(false, InputKind::Silent, true, nonZeroOut);
    const auto ordinary = flagsFor(true, InputKind::Ordinary, false, nonZeroOrdinary);
    // The failure marker contains the silence bit too, so it has to be excluded before the bit is
    // tested.
    const auto flagged = [](AudioUnitRenderActionFlags f) {
        return f != ~0u && (f & kAudioUnitRenderAction_OutputIsSilence) != 0;
    };
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "silent input: flags 0x%X in place, 0x%X out of place (%d non-zero samples); ordinary input: flags "
                  "0x%X",
                  silentInPlace, silentOut, nonZeroOut, ordinary);
    // The ordinary result is compared with the marker separately: flagged answers false for a
    // failed run, and its negation alone would pass. Of the three sample counts only the
    // out-of-place one is judged.
    return passIf(flagged(silentInPlace) && flagged(silentOut) && nonZeroOut == 0 && ordinary != ~0u &&
                      !flagged(ordinary),
                  figures);
}

}  // namespace

const CheckCase kSilenceFlagsCase{"silence-flags", "silent input comes back flagged silent, ordinary input does not",
                                  runSilenceFlags};

}  // namespace auhost::check
