// scheduled-events: an immediate change at frame 100 and a ramp from frame
// 200 of a 512-frame block take effect at their frames: before them the
// neutral value passes the input (dither aside), after them it does not.
#include <cmath>
#include <cstdio>
#include <string>

#include "asym_events.h"
#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"

namespace auhost::check {

namespace {

constexpr UInt32 kBlock = 512;

struct Split {
    float before = 0.0f;  // largest |out - in| before the event's frame
    float after = 0.0f;   // after it
    OSStatus result = noErr;
};

Split renderWith(CheckContext& context, const AudioUnitParameterEvent& event, UInt32 at) {
    DrivenUnit driven(*context.component);
    Split split;
    if ((split.result = driven.start(kBlock))) return split;
    driven.unit().setParameter(expected::kAsymID, kAudioUnitScope_Global, 0, expected::kNeutralValue);
    if ((split.result = driven.unit().scheduleParameters(&event, 1))) return split;
    if ((split.result = driven.render(kBlock))) return split;
    const float* in = driven.input().samples();
    for (UInt32 c = 0; c < driven.channels(); ++c) {
        for (UInt32 i = 0; i < kBlock; ++i) {
            float& worst = i < at ? split.before : split.after;
            worst = std::fmax(worst, std::fabs(driven.output(c)[i] - in[i]));
        }
    }
    return split;
}

CaseResult runScheduledEvents(CheckContext& context) {
    const AudioUnitParameterEvent immediate = immediateAsymEvent(100, expected::kStrongValue);
    const AudioUnitParameterEvent ramp = rampedAsymEvent(200, 200, expected::kStrongValue, 0.0f);
    const Split a = renderWith(context, immediate, 100);
    const Split b = renderWith(context, ramp, 200);
    auto held = [](const Split& s) {
        return s.result == noErr && s.before <= expected::kDitherBound && s.after >= expected::kChangedBound;
    };
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "largest |out-in| before/after the event: immediate at 100 %.2g/%.2g, ramp from 200 %.2g/%.2g "
                  "(bounds %.0g/%.0g); results %d %d",
                  a.before, a.after, b.before, b.after, expected::kDitherBound, expected::kChangedBound,
                  static_cast<int>(a.result), static_cast<int>(b.result));
    return passIf(held(a) && held(b), figures);
}

}  // namespace

const CheckCase kScheduledEventsCase{"scheduled-events",
                                     "immediate and ramped parameter events take effect at their frames",
                                     runScheduledEvents};

}  // namespace auhost::check
