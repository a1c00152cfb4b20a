// The signal core's bits, and what a control value that is no number does.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "check_case.h"
#include "core/stereo_seeds.h"
#include "core_run.h"
#include "rig.h"
#include "stereo_signal.h"
#include "test_signal.h"

namespace lv2host::check {

namespace {

// A reference signal in channels with the rig's room past their end.
Channels withSlack(const core_reference::StereoSignal<float>& signal) {
    Channels channels(signal.frames());
    std::copy(signal.left.begin(), signal.left.end(), channels.left.begin());
    std::copy(signal.right.begin(), signal.right.end(), channels.right.begin());
    return channels;
}

// matches-core: 3,000 frames of the test signal in blocks of 250, the
// control changed between blocks (values outside 0..1 included, which
// reach the core as they are), give the signal core's output bit for bit
// from the seeds drawn at instantiation, left then right.
CaseResult runMatchesCore(CheckContext& context) {
    constexpr unsigned kSeed = 4242;
    constexpr std::uint32_t kBlock = 250;
    constexpr float kControls[] = {0.8f, 0.8f, 0.1f, 1.0f, 0.5f, 0.0f, 1.5f, -0.5f, 0.65f, 0.3f, 0.3f, 0.95f};
    const auto signal = core_reference::testSignal<float>(kBlock * std::size(kControls));
    std::srand(kSeed);
    const tavelmorine::StereoSeeds drawn = tavelmorine::drawStereoSeeds();
    std::vector<core_reference::Block> blocks;
    for (float control : kControls) blocks.push_back({kBlock, control});
    const auto expected = core_reference::runCore(signal, {drawn.left, drawn.right}, blocks);

    const Channels actual = processedAlone(context.library, kSeed, withSlack(signal), kBlock, kControls);
    const std::size_t count = differences(withSlack(expected), actual);
    return {count == 0, std::to_string(signal.frames()) + " frames in " + std::to_string(std::size(kControls)) +
                            " blocks from seeds " + std::to_string(drawn.left) + " and " + std::to_string(drawn.right) +
                            ": " + std::to_string(count) + " samples differ from the core"};
}

// non-finite-control: a control that holds NaN or an infinity is no
// setting; the block runs with the previous block's value, as a twin
// instance given that value shows, and ordinary input stays finite.
CaseResult runNonFiniteControl(CheckContext& context) {
    constexpr std::uint32_t kBlock = 500;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    constexpr std::size_t kBlocks = 7;
    const float given[kBlocks] = {0.9f, nan, infinity, -infinity, 0.2f, nan, 0.7f};
    const float meant[kBlocks] = {0.9f, 0.9f, 0.9f, 0.9f, 0.2f, 0.2f, 0.7f};
    std::mt19937 random(12);
    const Channels input = material(kBlock * kBlocks, random, 1.0);
    const Channels withNonFinite = processedAlone(context.library, 71, input, kBlock, given);
    const Channels twin = processedAlone(context.library, 71, input, kBlock, meant);
    const std::size_t count = differences(twin, withNonFinite);
    const std::size_t bad = nonFinite(withNonFinite);
    return {count == 0 && bad == 0, "NaN, +inf and -inf in 3 of " + std::to_string(kBlocks) +
                                        " blocks: " + std::to_string(bad) + " samples not finite, " +
                                        std::to_string(count) + " differ from the previous value held"};
}

const CaseRegistration matchesCore{
    {"matches-core", "blocks with control changes give the signal core's bits from the drawn seeds", runMatchesCore}};
const CaseRegistration nonFiniteControl{{"non-finite-control",
                                         "a NaN or infinite control keeps the previous value and the output finite",
                                         runNonFiniteControl}};

}  // namespace

}  // namespace lv2host::check
