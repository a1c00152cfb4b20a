// render-slices: blocks of 512, 64, 137 and 4096 frames with the maximum
// raised to 4096 render finite audio; one frame above the maximum, and a
// render before initialization, are refused.
#include <cmath>
#include <cstdio>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

CaseResult runRenderSlices(CheckContext& context) {
    DrivenUnit driven(*context.component);
    // Must come before start, since the refusal expected here is the one an uninitialized unit
    // gives.
    const OSStatus early = driven.render(512);
    UInt32 defaultMaximum = 0;
    // Read before start overwrites the property with 4096; afterwards the unit's own default could
    // not be seen.
    driven.unit().getProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, defaultMaximum);
    if (OSStatus result = driven.start(expected::kRaisedMaximumFrames))
        return passIf(false, "initialize answered " + std::to_string(result));
    // Away from the neutral 0.5, so the curve is working while the samples are checked.
    driven.unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, 0.8f);
    unsigned long frames = 0;
    unsigned long notFinite = 0;
    std::string wrong;
    // Small slices follow the largest one as well as precede it, so a change of size is tried in
    // both directions. With no refusal the total is 5458 frames.
    for (UInt32 slice : {512u, 64u, 137u, expected::kRaisedMaximumFrames, 137u, 512u}) {
        if (OSStatus result = driven.render(slice)) {
            // Keeps only the first refusal for the report. A refused slice adds no frames and its
            // output is not scanned, but a non-empty text fails the case.
            if (wrong.empty()) wrong = std::to_string(slice) + " frames answered " + std::to_string(result);
            continue;
        }
        for (UInt32 c = 0; c < driven.channels(); ++c) {
            for (UInt32 i = 0; i < slice; ++i) notFinite += !std::isfinite(driven.output(c)[i]);
        }
        frames += slice;
    }
    // 4097 frames still fit the checker's own buffers and input, which hold 8192, so neither of
    // those limits the request and the answer tests the unit's maximum.
    const OSStatus above = driven.render(expected::kRaisedMaximumFrames + 1);
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "%lu frames in slices 512/64/137/%u: %lu not finite; %u frames answered %d, before "
                  "initialization %d; maximum before raising %u%s%s",
                  frames, expected::kRaisedMaximumFrames, notFinite, expected::kRaisedMaximumFrames + 1,
                  static_cast<int>(above), static_cast<int>(early), defaultMaximum, wrong.empty() ? "" : "; ", wrong.c_str());
    // The two refusals must carry their exact codes; another error in their place fails the case.
    return passIf(wrong.empty() && notFinite == 0 && above == kAudioUnitErr_TooManyFramesToProcess &&
                      early == kAudioUnitErr_Uninitialized && defaultMaximum == expected::kDefaultMaximumFrames,
                  figures);
}

}  // namespace

const CheckCase kRenderSlicesCase{"render-slices",
                                  "slices of 512, 64, 137, 4096 render; above the maximum is refused",
                                  runRenderSlices};

}  // namespace auhost::check
