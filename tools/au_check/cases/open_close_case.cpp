// open-close-cycles: instances open and close again and again, initialize
// and uninitialize in cycles with blocks between, close while initialized,
// and several live at once; every call answers 0.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cases.h"
#include "driven_unit.h"

namespace auhost::check {

namespace {

// Takes units through their life in three ways: opened and closed at once, cycled between
// initialized and uninitialized with renders in between, and held open side by side. Every status
// goes through one lambda that counts calls and refusals and remembers the first refusal, and a
// single refusal fails the case. A failed step does not stop the run.
constexpr int kOpenCycles = 40;
constexpr int kInitializeCycles = 12;
constexpr int kTogether = 4;

CaseResult runOpenClose(CheckContext& context) {
    int calls = 0;
    int refused = 0;
    std::string first;
    // A run in which every open yields a unit counts 131 calls: 80 for the plain opens and closes,
    // 39 for the cycled unit and 12 for the four together.
    auto note = [&](const char* step, OSStatus result) {
        ++calls;
        if (result != noErr) {
            ++refused;
            if (first.empty()) first = std::string(step) + " answered " + std::to_string(result);
        }
    };
    for (int i = 0; i < kOpenCycles; ++i) {
        std::unique_ptr<HostedAudioUnit> unit;
        note("open", HostedAudioUnit::open(*context.component, unit));
        // A failed open may leave no unit, and there is then nothing to close; the refusal is
        // already counted.
        if (unit) note("close", unit->close());
    }
    {
        DrivenUnit driven(*context.component);
        note("first initialize", driven.start(512));
        for (int i = 0; i < kInitializeCycles; ++i) {
            note("render", driven.render(512));
            note("uninitialize", driven.unit().uninitialize());
            // Goes straight to the unit instead of through start, so the next render depends on
            // the earlier setup still being usable after uninitialize.
            note("initialize", driven.unit().initialize());
        }
        // The loop ends on an initialize, so this render tests the last cycle, and the unit is
        // still initialized when it is closed below.
        note("render", driven.render(512));
        note("close while initialized", driven.unit().close());
    }
    std::vector<std::unique_ptr<DrivenUnit>> together;
    for (int i = 0; i < kTogether; ++i) {
        together.push_back(std::make_unique<DrivenUnit>(*context.component));
        note("initialize beside others", together.back()->start(256));
    }
    // Separate loops keep the phases apart: all four are initialized before the first renders, and
    // all have rendered before the first closes. One merged loop would never have them all live at
    // once.
    for (auto& driven : together) note("render beside others", driven->render(256));
    for (auto& driven : together) note("close beside others", driven->unit().close());
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "%d opens and closes, %d initialize cycles, %d instances at once: %d calls, %d refused%s",
                  kOpenCycles, kInitializeCycles, kTogether, calls, refused, check_support::firstNote(first).c_str());
    return passIf(refused == 0, figures);
}

}  // namespace

const CheckCase kOpenCloseCyclesCase{"open-close-cycles",
                                     "open, close, initialize and uninitialize in cycles; all answer 0",
                                     runOpenClose};

}  // namespace auhost::check
