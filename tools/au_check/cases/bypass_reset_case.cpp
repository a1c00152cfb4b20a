// bypass-reset: bypassed, the output is the input bit for bit; bypass off
// processes again; reset answers 0 and the next block is finite.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

// Runs one unit through three renders of equal length in a fixed order (bypassed, processing,
// after reset) and sets each against the input. Each compare directly follows its render, because
// it reads the unit's current output. The first refused call is kept as text, while the sample
// counts decide the rest of the verdict.
constexpr UInt32 kBlock = 512;

struct Compared {
    int differing = 0;
    int notFinite = 0;
};

Compared compare(DrivenUnit& driven) {
    Compared compared;
    // Every output channel is held against this one run of input samples.
    const float* in = driven.input().samples();
    for (UInt32 c = 0; c < driven.channels(); ++c) {
        for (UInt32 i = 0; i < kBlock; ++i) {
            const float out = driven.output(c)[i];
            // Compares bits, not values: 0.0 and -0.0 count as different, and a NaN passed through
            // with the same bits counts as equal.
            compared.differing += std::memcmp(&out, &in[i], sizeof out) != 0;
            compared.notFinite += !std::isfinite(out);
        }
    }
    return compared;
}

CaseResult runBypassReset(CheckContext& context) {
    DrivenUnit driven(*context.component);
    if (OSStatus result = driven.start(kBlock)) return passIf(false, "initialize answered " + std::to_string(result));
    driven.unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, expected::kStrongValue);
    std::string wrong;
    // Keeps only the first failure; the later steps still run, so the figures are complete.
    auto require = [&](bool holds, const std::string& what) {
        if (!holds && wrong.empty()) wrong = what;
    };
    require(driven.unit().setBypass(true) == noErr, "bypass on refused");
    require(driven.render(kBlock) == noErr, "bypassed render refused");
    const Compared bypassed = compare(driven);
    require(driven.unit().setBypass(false) == noErr, "bypass off refused");
    require(driven.render(kBlock) == noErr, "render refused");
    const Compared processing = compare(driven);
    require(driven.unit().reset() == noErr, "reset refused");
    require(driven.render(kBlock) == noErr, "render after reset refused");
    const Compared afterReset = compare(driven);
    // Counts samples over all channels: with two channels it is 512 * 2 = 1024, and more than 512
    // of them must differ for the unit to count as processing.
    const int frames = static_cast<int>(kBlock * driven.channels());
    char figures[300];
    // Output beyond the buffer is cut off but still terminated, so a long failure text cannot
    // overrun it.
    std::snprintf(figures, sizeof figures,
                  "bypassed: %d of %d samples differ from the input; processing: %d differ; after reset %d differ, %d "
                  "not finite%s%s",
                  bypassed.differing, frames, processing.differing, afterReset.differing,
                  afterReset.notFinite + processing.notFinite, wrong.empty() ? "" : "; ", wrong.c_str());
    return passIf(wrong.empty() && bypassed.differing == 0 && processing.differing > frames / 2 &&
                      afterReset.differing > frames / 2 && afterReset.notFinite + processing.notFinite == 0,
                  figures);
}

}  // namespace

const CheckCase kBypassResetCase{"bypass-reset", "bypass passes the input unchanged; off and after reset it processes",
                                 runBypassReset};

}  // namespace auhost::check
