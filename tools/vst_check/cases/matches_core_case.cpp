// matches-core: 3,000 frames in blocks of 250 with automation between
// blocks (values outside the range included), a suspend and resume, one
// block in place and calls of no frames after every block give the signal
// core's output bit for bit, in both precisions, from the seeds the
// instance drew.
#include <algorithm>
#include <span>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "core/noise.h"
#include "core_reference.h"
#include "seed_readback.h"

namespace vsthost::check {

namespace {

constexpr VstInt32 kBlock = 250;
constexpr std::size_t kPauseBlock = 4;
constexpr std::size_t kInPlaceBlock = 7;

// What differs from the core, or nothing.
template <typename Sample>
std::string differenceFromCore(const std::shared_ptr<PluginLibrary>& library, const char* label) {
    PluginInstance instance(library, &checkerAudit());
    const Seeds seeds = readSeeds(instance);
    // Seeding skips draws that would leave a generator too close to zero.
    if (seeds.left < tavelmorine::kSmallestSeed || seeds.right < tavelmorine::kSmallestSeed) {
        return std::string(label) + ": the seeds do not read back (" + std::to_string(seeds.left) + ", " +
               std::to_string(seeds.right) + ")";
    }
    const auto input = testSignal<Sample>(3000);
    const auto reference = runCore(input, kBlock, kAutomation, afterOneSilentFrame(seeds));

    StereoSignal<Sample> actual;
    actual.resize(input.frames());
    std::size_t next = 0;
    const std::span<const ParameterChange> changes(kAutomation);
    for (std::size_t start = 0, block = 0; start < input.frames(); start += kBlock, ++block) {
        while (next < changes.size() && changes[next].block <= static_cast<std::int64_t>(block)) {
            instance.setParameter(changes[next].index, changes[next].value);
            ++next;
        }
        StereoSignal<Sample> in;
        in.left.assign(input.left.begin() + static_cast<std::ptrdiff_t>(start),
                       input.left.begin() + static_cast<std::ptrdiff_t>(start + kBlock));
        in.right.assign(input.right.begin() + static_cast<std::ptrdiff_t>(start),
                        input.right.begin() + static_cast<std::ptrdiff_t>(start + kBlock));
        StereoSignal<Sample> out;
        out.resize(kBlock);
        if (block == kPauseBlock) {
            instance.suspend();
            instance.resume(44100.0f, kBlock);
        }
        Sample* inputs[2] = {in.left.data(), in.right.data()};
        Sample* outputs[2] = {out.left.data(), out.right.data()};
        if (block == kInPlaceBlock) {
            instance.process(inputs, inputs, kBlock);
            out = in;
        } else {
            instance.process(inputs, outputs, kBlock);
        }
        // Calls of no frames (or fewer) write nothing and change no state.
        const auto before = out;
        for (VstInt32 frames : {0, -5}) instance.process(outputs, outputs, frames);
        if (firstDifference(before, out) >= 0) {
            return std::string(label) + ": a call of no frames wrote in block " + std::to_string(block);
        }
        std::copy(out.left.begin(), out.left.end(), actual.left.begin() + static_cast<std::ptrdiff_t>(start));
        std::copy(out.right.begin(), out.right.end(), actual.right.begin() + static_cast<std::ptrdiff_t>(start));
    }
    const std::int64_t difference = firstDifference(reference, actual);
    if (difference >= 0) return std::string(label) + ": differs from the core at frame " + std::to_string(difference);
    return {};
}

CaseResult runMatchesCore(CheckContext& context) {
    const std::string floatProblem = differenceFromCore<float>(context.library, "32-bit");
    const std::string doubleProblem = differenceFromCore<double>(context.library, "64-bit");
    std::string figures = "3000 frames in blocks of " + std::to_string(kBlock) + ", " +
                          std::to_string(std::size(kAutomation)) + " parameter changes, a pause, a block in place: ";
    if (floatProblem.empty() && doubleProblem.empty()) {
        figures += "both precisions equal the core bit for bit";
    } else {
        figures += floatProblem.empty() ? doubleProblem : floatProblem;
        if (!floatProblem.empty() && !doubleProblem.empty()) figures += "; " + doubleProblem;
    }
    return passIf(floatProblem.empty() && doubleProblem.empty(), figures);
}

}  // namespace

const CheckCase kMatchesCoreCase{
    "matches-core", "blocks with automation, a pause, in place and empty calls equal the signal core bit for bit",
    runMatchesCore};

}  // namespace vsthost::check
