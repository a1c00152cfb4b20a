// The audio: a grid of block lengths and buffer layouts; one call against
// any partition of it; in place against separate buffers; two instances
// that share nothing.

#include <algorithm>
#include <limits>
#include <string>

#include "check_case.h"
#include "guarded_block.h"
#include "rig.h"

namespace lv2host::check {

namespace {

using check_support::GridFigures;
using check_support::kGuardFrames;
static_assert(kGuardFrames <= kSlack);

// One block length and layout: finite and normal output, nothing written
// past the block, the control swept between blocks; a call of no frames
// writes nothing.
void gridRun(CheckContext& context, std::uint32_t length, bool inPlace, std::mt19937& random, GridFigures& figures) {
    Rig rig(context.library, 7);
    const std::size_t total = std::max<std::size_t>(std::size_t{length} * 4, 2048);
    Channels input = material(total, random, 1.0);
    Channels output(total);
    Channels& target = inPlace ? input : output;
    for (std::size_t start = 0; start < total; start += length) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(length, total - start));
        check_support::checkGuardedBlock(
            target.left.data() + start, target.right.data() + start, frames,
            [&] { rig.run(input, target, start, frames, static_cast<float>(random() % 5) / 4.0f); }, figures);
    }
    check_support::checkEmptyCall(
        output.left.data(), output.right.data(), [&] { rig.run(input, output, 0, 0, 0.5f); }, figures);
    ++figures.combinations;
}

CaseResult runGrid(CheckContext& context) {
    std::mt19937 random(5);
    GridFigures figures;
    for (std::uint32_t length : {1u, 7u, 64u, 512u, 4096u}) {
        for (bool inPlace : {false, true}) gridRun(context, length, inPlace, random, figures);
    }
    const bool ok = figures.nonFinite == 0 && figures.subnormal == 0 && figures.overruns == 0;
    return {ok, std::to_string(figures.combinations) + " combinations, " + std::to_string(figures.frames) +
                    " frames: " + std::to_string(figures.nonFinite) + " non-finite, " +
                    std::to_string(figures.subnormal) + " subnormal, " + std::to_string(figures.overruns) +
                    " written past the block or in a call of no frames"};
}

// block-partition-invariance: 4,096 frames in one call equal the same
// frames in random calls, calls of no frames among them (hosts split at
// automation points and make such calls to update outputs).
CaseResult runPartition(CheckContext& context) {
    constexpr std::size_t kFrames = 4096;
    std::mt19937 random(99);
    std::size_t calls = 0;
    std::size_t count = 0;
    for (int round = 0; round < 4; ++round) {
        const Channels input = material(kFrames, random, 1.5);
        Channels parts(kFrames);
        const float control = 0.2f + 0.2f * static_cast<float>(round);
        const Channels whole = processedAlone(context.library, 31, input, kFrames, control);
        Rig many(context.library, 31);
        std::uniform_int_distribution<std::size_t> length(1, 700);
        for (std::size_t start = 0; start < kFrames; ++calls) {
            const std::size_t frames = random() % 8 == 0 ? 0 : std::min(length(random), kFrames - start);
            many.run(input, parts, start, static_cast<std::uint32_t>(frames), control);
            start += frames;
        }
        count += differences(whole, parts);
    }
    return {count == 0, std::to_string(calls) + " partial calls in 4 rounds: " + std::to_string(count) +
                            " samples differ from one call"};
}

// in-place: inputs and outputs on the same buffers give the bits of
// separate buffers, and so does one buffer on the left input and the right
// output (a host may hand one buffer to several ports).
CaseResult runInPlace(CheckContext& context) {
    constexpr std::size_t kFrames = 4096;
    constexpr std::uint32_t kBlock = 256;
    std::mt19937 random(8);
    const Channels input = material(kFrames, random, 1.2);
    const Channels separate = processedAlone(context.library, 41, input, kBlock, 0.85f);
    Channels shared = input;
    {
        Rig together(context.library, 41);
        together.runBlocks(shared, shared, kBlock, 0.85f);
    }
    const std::size_t inPlace = differences(separate, shared);

    const Channels crossedReference = processedAlone(context.library, 42, input, kFrames, 0.7f);
    Channels crossedOut(kFrames);
    Channels crossed = input;
    {
        Rig crossing(context.library, 42);
        crossing.run(crossed.left.data(), crossed.right.data(), crossedOut.left.data(), crossed.left.data(), kFrames,
                     0.7f);
    }
    crossedOut.right = crossed.left;
    const std::size_t crossedCount = differences(crossedReference, crossedOut);
    return {inPlace == 0 && crossedCount == 0, std::to_string(kFrames) + " frames: " + std::to_string(inPlace) +
                                                   " samples differ in place, " + std::to_string(crossedCount) +
                                                   " with the left input also the right output"};
}

// isolation: an instance processing alone and one interleaved block by
// block with another instance (other input, other control) give the same
// bits.
CaseResult runIsolation(CheckContext& context) {
    constexpr std::size_t kFrames = 8192;
    constexpr std::uint32_t kBlock = 256;
    std::mt19937 random(17);
    const Channels input = material(kFrames, random, 1.2);
    const Channels other = material(kFrames, random, 0.3);
    const Channels alone = processedAlone(context.library, 51, input, kBlock, 0.8f);
    Channels together(kFrames);
    Channels otherOut(kFrames);
    {
        Rig rig(context.library, 51);
        Rig neighbour(context.library, 52);
        for (std::size_t at = 0; at < kFrames; at += kBlock) {
            rig.run(input, together, at, kBlock, 0.8f);
            neighbour.run(other, otherOut, at, kBlock, 0.0f);
        }
    }
    const std::size_t count = differences(alone, together);
    return {count == 0, std::to_string(kFrames) + " frames in blocks of " + std::to_string(kBlock) + ": " +
                            std::to_string(count) + " samples differ with a neighbour running"};
}

const CaseRegistration grid{
    {"processing-grid", "block lengths x layouts: finite, normal output, nothing past the block", runGrid}};
const CaseRegistration partition{{"block-partition-invariance",
                                  "one call equals random partitions bit for bit, calls of no frames included",
                                  runPartition}};
const CaseRegistration inPlace{
    {"in-place", "shared input and output buffers give the bits of separate ones", runInPlace}};
const CaseRegistration isolation{
    {"isolation", "an instance gives the same bits alone and beside another one", runIsolation}};

}  // namespace

}  // namespace lv2host::check
