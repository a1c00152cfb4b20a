// block-partition-invariance: one call of 4,096 frames and random
// partitions of the same frames (calls of 0 frames among them) give
// identical bits in both precisions, and the float and double paths leave
// the noise generators in step.
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cases.h"
#include "checker_audit.h"
#include "fresh_thread.h"
#include "plugin_instance.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

constexpr std::size_t kFrames = 4096;
constexpr std::size_t kProbeFrames = 256;
constexpr unsigned kSeed = 4711;

// Seeds come from the C library's rand on the creating thread (per thread
// on Windows, per process on Linux): a fresh thread seeded alike gives two
// instances the same generators.
std::unique_ptr<PluginInstance> createSeeded(const std::shared_ptr<PluginLibrary>& library) {
    std::unique_ptr<PluginInstance> effect;
    onNewThread([&] {
        std::srand(kSeed);
        effect = std::make_unique<PluginInstance>(library, &checkerAudit());
    });
    effect->resume(44100.0f, static_cast<VstInt32>(kFrames));
    effect->setParameter(0, 0.8f);
    return effect;
}

template <typename Sample>
void process(PluginInstance& effect, std::vector<Sample> (&in)[2], std::vector<Sample> (&out)[2], std::size_t start,
             std::size_t frames) {
    Sample* inputs[2] = {in[0].data() + start, in[1].data() + start};
    Sample* outputs[2] = {out[0].data() + start, out[1].data() + start};
    effect.process(inputs, outputs, static_cast<VstInt32>(frames));
}

template <typename Sample>
std::size_t differences(const std::vector<Sample> (&a)[2], const std::vector<Sample> (&b)[2]) {
    std::size_t count = 0;
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < a[c].size(); ++i) count += sameBits(a[c][i], b[c][i]) ? 0 : 1;
    }
    return count;
}

// The same float probe through two instances: equal bits only if their
// generators (which set the dither) are in the same state.
std::size_t probeDifferences(PluginInstance& a, PluginInstance& b, std::mt19937& random) {
    std::vector<float> in[2] = {std::vector<float>(kProbeFrames), std::vector<float>(kProbeFrames)};
    fillOrdinary(in[0], kProbeFrames, random, 0.5);
    fillOrdinary(in[1], kProbeFrames, random, 0.5);
    std::vector<float> outA[2] = {std::vector<float>(kProbeFrames), std::vector<float>(kProbeFrames)};
    std::vector<float> outB[2] = {std::vector<float>(kProbeFrames), std::vector<float>(kProbeFrames)};
    process(a, in, outA, 0, kProbeFrames);
    process(b, in, outB, 0, kProbeFrames);
    return differences(outA, outB);
}

template <typename Sample>
std::size_t partitionDifferences(const std::shared_ptr<PluginLibrary>& library, std::mt19937& random,
                                 std::size_t& calls) {
    std::vector<Sample> in[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    fillOrdinary(in[0], kFrames, random, 1.5);
    fillOrdinary(in[1], kFrames, random, 1.5);
    std::vector<Sample> whole[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    std::vector<Sample> parts[2] = {std::vector<Sample>(kFrames), std::vector<Sample>(kFrames)};
    auto one = createSeeded(library);
    auto many = createSeeded(library);
    process(*one, in, whole, 0, kFrames);
    std::uniform_int_distribution<std::size_t> length(0, 700);
    for (std::size_t start = 0; start < kFrames;) {
        // About one call in eight has no frames.
        const std::size_t frames = random() % 8 == 0 ? 0 : std::min(length(random), kFrames - start);
        process(*many, in, parts, start, frames);
        start += frames;
        ++calls;
    }
    return differences(whole, parts) + probeDifferences(*one, *many, random);
}

CaseResult runPartition(CheckContext& context) {
    std::mt19937 random(99);
    const int partitions = context.quick ? 4 : 40;
    std::size_t calls = 0;
    std::size_t floatDiffs = 0;
    std::size_t doubleDiffs = 0;
    for (int p = 0; p < partitions; ++p) {
        floatDiffs += partitionDifferences<float>(context.library, random, calls);
        doubleDiffs += partitionDifferences<double>(context.library, random, calls);
    }
    // Float and double paths over the same frames leave the generators in step.
    std::vector<float> inF[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    fillOrdinary(inF[0], kFrames, random, 1.0);
    fillOrdinary(inF[1], kFrames, random, 1.0);
    std::vector<double> inD[2] = {std::vector<double>(inF[0].begin(), inF[0].end()),
                                  std::vector<double>(inF[1].begin(), inF[1].end())};
    std::vector<float> outF[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<double> outD[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    auto floatPath = createSeeded(context.library);
    auto doublePath = createSeeded(context.library);
    process(*floatPath, inF, outF, 0, kFrames);
    process(*doublePath, inD, outD, 0, kFrames);
    const std::size_t stepDiffs = probeDifferences(*floatPath, *doublePath, random);

    const std::string figures = figuresText(
        partitions, " partitions per precision (", calls, " calls): ", floatDiffs, " float and ", doubleDiffs,
        " double samples differ from one call; float vs double path generators: ", stepDiffs, " probe samples differ");
    return passIf(floatDiffs == 0 && doubleDiffs == 0 && stepDiffs == 0, figures);
}

}  // namespace

const CheckCase kBlockPartitionCase{"block-partition-invariance",
                                    "one call of 4,096 frames equals random partitions bit for bit; paths stay in step",
                                    runPartition};

}  // namespace vsthost::check
