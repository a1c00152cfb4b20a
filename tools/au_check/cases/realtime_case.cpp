// realtime: no heap or lock call (sleeps and waits included) inside render,
// over slices of several sizes, scheduled events, bypass and silence.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asym_events.h"
#include "cases.h"
#include "driven_unit.h"
#include "effect_expectations.h"
#include "realtime_monitor.h"

namespace auhost::check {

namespace {

CaseResult runRealtime(CheckContext& context) {
    // Part of the verdict, because zero counts from a monitor that is not counting would otherwise
    // look like a pass.
    const bool live = realtime_monitor::countsAreLive();
    DrivenUnit driven(*context.component);
    if (OSStatus result = driven.start(expected::kRaisedMaximumFrames))
        return passIf(false, "initialize answered " + std::to_string(result));
    // Offset 30 lies inside even the smallest slice, 64 frames, so one event can be scheduled
    // again before each render.
    const AudioUnitParameterEvent event = immediateAsymEvent(30, 0.9f);
    unsigned long frames = 0;
    int renders = 0;
    int refused = 0;
    // The watched scope closes before the tallies are updated, so only the render call itself is
    // measured. Frames are added even for a refused slice.
    auto renderWatched = [&](UInt32 slice) {
        OSStatus result;
        {
            realtime_monitor::WatchedScope watched;
            result = driven.render(slice);
        }
        ++renders;
        refused += result != noErr;
        frames += slice;
    };
    // Drops whatever was counted up to here, so the figures start with the first slice.
    realtime_monitor::resetCounts();
    // One round is 512 + 64 + 137 + 1024 = 1737 frames, so the case asks for 6948 frames in 16
    // renders.
    for (int round = 0; round < 4; ++round) {
        driven.input().use(round == 2 ? InputKind::Silent : InputKind::Ordinary);
        driven.input().reportSilence = round == 2;
        for (UInt32 slice : {512u, 64u, 137u, 1024u}) {
            driven.unit().scheduleParameters(&event, 1);
            renderWatched(slice);
        }
        // Set after the slices, so it governs the next round: round 2 renders bypassed, and round
        // 3 processes again.
        driven.unit().setBypass(round == 1);
    }
    const realtime_monitor::Counts counts = realtime_monitor::counts();
    realtime_monitor::resetCounts();
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "%lu frames in %d renders (%d refused): %llu heap calls, %llu lock calls inside render%s; monitor "
                  "%s",
                  frames, renders, refused, static_cast<unsigned long long>(counts.heapCalls),
                  static_cast<unsigned long long>(counts.locks), check_support::firstNote(counts.firstCall).c_str(),
                  live ? "live" : "NOT counting");
    return passIf(live && refused == 0 && counts.heapCalls == 0 && counts.locks == 0, figures);
}

}  // namespace

const CheckCase kRealtimeCase{"realtime", "no heap or lock call inside render", runRealtime,
                              realtime_monitor::available};

}  // namespace auhost::check
