// Instances coming and going: many made and cleaned up, several alive at
// once, and an activation that starts over.

#include <string>
#include <vector>

#include "check_case.h"
#include "lv2_host_error.h"
#include "rig.h"

namespace lv2host::check {

namespace {

// open-close-cycles: 200 times instantiate, activate, run 64 frames,
// deactivate, clean up; then eight instances alive and running at once.
// Each instantiation answers an instance, each output is finite.
CaseResult runCycles(CheckContext& context) {
    constexpr int kCycles = 200;
    constexpr int kSideBySide = 8;
    std::mt19937 random(2);
    const Channels input = material(64, random, 1.0);
    int refused = 0;
    std::size_t bad = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        try {
            const float control = cycle % 2 == 0 ? 0.9f : 0.1f;
            bad += nonFinite(processedAlone(context.library, static_cast<unsigned>(cycle + 1), input, 64, control));
        } catch (const Lv2HostError&) {
            ++refused;
        }
    }
    std::vector<std::unique_ptr<Rig>> rigs;
    try {
        for (int i = 0; i < kSideBySide; ++i) rigs.push_back(std::make_unique<Rig>(context.library, 100u + i));
    } catch (const Lv2HostError&) {
        ++refused;
    }
    for (auto& rig : rigs) {
        Channels output(64);
        rig->run(input, output, 0, 64, 1.0f);
        bad += nonFinite(output);
    }
    return {refused == 0 && bad == 0, std::to_string(kCycles) + " cycles and " + std::to_string(kSideBySide) +
                                          " instances at once: " + std::to_string(refused) + " refused, " +
                                          std::to_string(bad) + " samples not finite"};
}

// reactivation: activate resets what depends on the instance's history, so
// the same input after deactivate and activate gives the same bits again.
CaseResult runReactivation(CheckContext& context) {
    constexpr std::size_t kFrames = 4096;
    constexpr std::uint32_t kBlock = 512;
    std::mt19937 random(6);
    const Channels input = material(kFrames, random, 1.2);
    Channels first(kFrames);
    Channels second(kFrames);
    Rig rig(context.library, 61);
    rig.runBlocks(input, first, kBlock, 0.8f);
    rig.instance().deactivate();
    rig.instance().activate();
    rig.runBlocks(input, second, kBlock, 0.8f);
    const std::size_t count = differences(first, second);
    return {count == 0, std::to_string(kFrames) + " frames before and after deactivate and activate: " +
                            std::to_string(count) + " samples differ"};
}

const CaseRegistration cycles{
    {"open-close-cycles", "200 instance lifetimes and eight instances at once, each usable", runCycles}};
const CaseRegistration reactivation{
    {"reactivation", "after deactivate and activate the same input gives the same bits", runReactivation}};

}  // namespace

}  // namespace lv2host::check
