// The audio: a grid of block lengths, precisions and buffer layouts; one
// call against any partition of it; two instances that share nothing.

#include <algorithm>
#include <limits>
#include <string>

#include "check_case.h"
#include "guarded_block.h"
#include "rig.h"

namespace claphost::check {

namespace {

using check_support::GridFigures;
using check_support::kGuardFrames;

// One block length and layout: finite in, finite and normal out, nothing
// written past the block, the parameter swept between blocks.
template <typename Sample>
void gridRun(CheckContext& context, std::uint32_t length, bool inPlace, std::mt19937& random, GridFigures& figures,
             std::uint64_t& errors) {
    // Activated with length as the maximum frame count, which the blocks below never exceed.
    Rig rig(context.library, 7, length);
    clap_param_info_t info{};
    const bool hasParameter =
        rig.instance().params() != nullptr && rig.instance().params()->get_info(&rig.instance().plugin(), 0, &info);
    // At least four blocks, and at least 2048 frames for the short lengths: 7 gives 292 full
    // blocks and a last one of 4 frames, 4096 gives 16384 frames.
    const std::size_t total = std::max<std::size_t>(length * 4, 2048);
    // The extra kGuardFrames keep the area behind the last block inside the vectors.
    auto input = material<Sample>(total + kGuardFrames, random, 1.0);
    Channels<Sample> output(total + kGuardFrames);
    for (std::size_t start = 0; start < total; start += length) {
        const std::uint32_t frames = static_cast<std::uint32_t>(std::min<std::size_t>(length, total - start));
        // In place, input and output pointers are the same. Blocks advance through the buffer, so
        // each still finds its own input unprocessed.
        Channels<Sample>& target = inPlace ? input : output;
        check_support::checkGuardedBlock(
            target.left.data() + start, target.right.data() + start, frames,
            [&] {
                const auto in = input.from(start);
                const auto out = target.from(start);
                // The remainder 0 to 4 picks a quarter step: over a range of 0 to 10 the values
                // are 0, 2.5, 5, 7.5 and 10. The draw happens even without a parameter, which
                // keeps the shared random sequence the same for later runs; info is then all zeros
                // and the span below is empty.
                const ParameterChange change{
                    0, info.id, info.min_value + (info.max_value - info.min_value) * double(random() % 5) / 4.0};
                const std::span<const ParameterChange> changes(&change, hasParameter ? 1 : 0);
                if (rig.template process<Sample>(in.data(), out.data(), frames, changes) == CLAP_PROCESS_ERROR)
                    ++errors;
            },
            figures);
    }
    // A call with zero frames still gets valid channel pointers, and it comes last, on an instance
    // that has already processed audio.
    check_support::checkEmptyCall(
        output.left.data(), output.right.data(),
        [&] {
            const auto in = input.from(0);
            const auto out = output.from(0);
            rig.template process<Sample>(in.data(), out.data(), 0);
        },
        figures);
    ++figures.combinations;
}

CaseResult runGrid(CheckContext& context) {
    std::mt19937 random(5);
    GridFigures figures;
    std::uint64_t errors = 0;
    // Five lengths, two layouts and two precisions make 20 combinations. They share one generator,
    // so changing the order or adding a length changes the material of the runs after it.
    for (std::uint32_t length : {1u, 7u, 64u, 512u, 4096u}) {
        for (bool inPlace : {false, true}) {
            gridRun<float>(context, length, inPlace, random, figures, errors);
            gridRun<double>(context, length, inPlace, random, figures, errors);
        }
    }
    const bool ok = figures.nonFinite == 0 && figures.subnormal == 0 && figures.overruns == 0 && errors == 0;
    return {ok, std::to_string(figures.combinations) + " combinations, " + std::to_string(figures.frames) +
                    " frames: " + std::to_string(figures.nonFinite) + " non-finite, " +
                    std::to_string(figures.subnormal) + " subnormal, " + std::to_string(figures.overruns) +
                    " overruns, " + std::to_string(errors) + " errors"};
}

// block-partition-invariance: 4,096 frames in one call equal the same
// frames in random calls (zero-length ones too), and a parameter event at
// frame k of one call equals a split at k with the event first in the second.
template <typename Sample>
std::size_t partitionDifferences(CheckContext& context, std::mt19937& random, std::size_t& calls) {
    constexpr std::size_t kFrames = 4096;
    const auto input = material<Sample>(kFrames, random, 1.5);
    Channels<Sample> whole(kFrames);
    Channels<Sample> parts(kFrames);
    // Equal seeds give both rigs the same noise, without which a bit comparison would fail for any
    // plug-in that draws on rand. Both are built before either processes.
    Rig one(context.library, 31);
    Rig many(context.library, 31);
    one.process<Sample>(input.from(0).data(), whole.from(0).data(), kFrames);
    std::uniform_int_distribution<std::size_t> length(1, 700);
    for (std::size_t start = 0; start < kFrames;) {
        // About one call in eight is empty and leaves start where it is. The others are cut to
        // what remains: at 3900 a draw of 700 becomes 196, so the parts end exactly at 4096.
        const std::size_t frames = random() % 8 == 0 ? 0 : std::min(length(random), kFrames - start);
        many.process<Sample>(input.from(start).data(), parts.from(start).data(), static_cast<std::uint32_t>(frames));
        start += frames;
        ++calls;
    }
    std::size_t count = differences(whole, parts);

    clap_param_info_t info{};
    if (one.instance().params() != nullptr && one.instance().params()->get_info(&one.instance().plugin(), 0, &info)) {
        // A fresh pair is needed, since the first two rigs have already processed 4096 frames.
        // whole and parts can be reused because both passes below overwrite all their frames.
        Rig evented(context.library, 32);
        Rig split(context.library, 32);
        const double value = info.min_value + (info.max_value - info.min_value) * 0.9;
        const std::uint32_t at = 1000;
        // The same change in two time bases: frame 1000 of the single call is frame 0 of the
        // second split call, which covers frames 1000 to 4095.
        const ParameterChange inBlock{at, info.id, value};
        const ParameterChange atStart{0, info.id, value};
        evented.process<Sample>(input.from(0).data(), whole.from(0).data(), kFrames, {&inBlock, 1});
        split.process<Sample>(input.from(0).data(), parts.from(0).data(), at);
        split.process<Sample>(input.from(at).data(), parts.from(at).data(), kFrames - at, {&atStart, 1});
        count += differences(whole, parts);
    }
    return count;
}

CaseResult runPartition(CheckContext& context) {
    std::mt19937 random(99);
    std::size_t calls = 0;
    std::size_t floatDiffs = 0;
    std::size_t doubleDiffs = 0;
    // The generator runs on through the rounds, so each one gets new material and new cuts. The
    // calls figure counts the random partition calls, not the event split.
    for (int round = 0; round < 4; ++round) {
        floatDiffs += partitionDifferences<float>(context, random, calls);
        doubleDiffs += partitionDifferences<double>(context, random, calls);
    }
    return {floatDiffs == 0 && doubleDiffs == 0, std::to_string(calls) + " partial calls; differing samples: " +
                                                     std::to_string(floatDiffs) + " float, " +
                                                     std::to_string(doubleDiffs) + " double"};
}

// isolation: an instance processing alone and one interleaved block by
// block with another instance (its parameter elsewhere) give the same bits.
CaseResult runIsolation(CheckContext& context) {
    constexpr std::size_t kFrames = 8192;
    constexpr std::uint32_t kBlock = 256;
    std::mt19937 random(17);
    const auto input = material<float>(kFrames, random, 1.2);
    const auto other = material<float>(kFrames, random, 0.3);
    Channels<float> alone(kFrames);
    Channels<float> together(kFrames);
    Channels<float> otherOut(kFrames);
    {
        Rig rig(context.library, 51);
        for (std::size_t start = 0; start < kFrames; start += kBlock) {
            rig.process<float>(input.from(start).data(), alone.from(start).data(), kBlock);
        }
    }
    {
        // Same seed as the rig that ran alone, which is already destroyed. The neighbour is built
        // second with its own seed, so its srand comes after this rig's start.
        Rig rig(context.library, 51);
        Rig neighbour(context.library, 52);
        clap_param_info_t info{};
        const bool hasParameter = neighbour.instance().params() != nullptr &&
                                  neighbour.instance().params()->get_info(&neighbour.instance().plugin(), 0, &info);
        const ParameterChange change{0, info.id, info.max_value};
        for (std::size_t start = 0; start < kFrames; start += kBlock) {
            // The neighbour goes first in each of the 32 blocks, so state it shared with the rig
            // would already be altered when the rig processes. Its output is not compared.
            neighbour.process<float>(other.from(start).data(), otherOut.from(start).data(), kBlock,
                                     {&change, hasParameter ? 1u : 0u});
            rig.process<float>(input.from(start).data(), together.from(start).data(), kBlock);
        }
    }
    const std::size_t count = differences(alone, together);
    return {count == 0, std::to_string(kFrames) + " frames in blocks of " + std::to_string(kBlock) + ": " +
                            std::to_string(count) + " samples differ with a neighbour running"};
}

const CaseRegistration grid{{"processing-grid",
                             "block lengths x precisions x layouts: finite, normal output, nothing past the block",
                             runGrid}};
const CaseRegistration partition{{"block-partition-invariance",
                                  "one call equals random partitions bit for bit; an event at frame k equals a split",
                                  runPartition}};
const CaseRegistration isolation{
    {"isolation", "an instance gives the same bits alone and beside another one", runIsolation}};

}  // namespace

}  // namespace claphost::check
