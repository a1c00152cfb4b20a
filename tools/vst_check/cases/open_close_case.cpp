// open-close-cycles: 1,000 full lifecycles, each closed with 1; an instance
// made after a changed one has closed starts fresh; two instances side by
// side must not affect each other.
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

// Runs three separate checks and folds them into one verdict: a loop of complete instance
// lifetimes, a new instance made after a modified one has closed, and one signal processed first
// alone and then interleaved with a second live instance. The two helpers return a bool and
// describe a failure through a string the caller passes in empty, so runOpenClose can append that
// string to its figures whether or not it was filled. The instances all go through the same
// checkerAudit().
constexpr int kCycles = 1000;
constexpr VstInt32 kBlock = 64;

// Double processing of ordinary audio does not depend on the noise seeds
// (no dither, and the guard only replaces near-silent input, which this
// signal avoids), so two instances fed the same input at the same parameter
// must agree bit for
// bit, whatever the other instance does in between.
bool sideBySideIndependent(const std::shared_ptr<PluginLibrary>& library, std::string& problem) {
    // Must stay a multiple of kBlock: the loop in run hands out whole blocks with no shorter last
    // one, here 4096 / 64 = 64 of them. Any other length would let the last block run past the end
    // of the vectors.
    constexpr std::size_t kFrames = 4096;
    std::mt19937 random(7);
    std::vector<double> signal[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    std::vector<double> other[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    fillOrdinary(signal[0], kFrames, random, 1.0);
    fillOrdinary(signal[1], kFrames, random, 1.0);
    fillOrdinary(other[0], kFrames, random, 4.0);
    fillOrdinary(other[1], kFrames, random, 4.0);
    // Near-silent input is replaced by noise, which does depend on the seeds.
    for (auto& channel : signal) {
        for (double& sample : channel) {
            // The sign is not kept: -0.0004 becomes +0.001, which is enough to leave the
            // near-silent range. The disturber's input needs no such floor because its output is
            // never compared.
            if (std::fabs(sample) < 1e-3) sample = 1e-3;
        }
    }

    // Builds a new effect on each call, so both runs start from the same state with the same rate,
    // parameter and input. What the disturber does between blocks is then the only intended
    // difference.
    auto run = [&](PluginInstance* disturber) {
        PluginInstance effect(library, &checkerAudit());
        effect.resume(48000.0f, kBlock);
        effect.setParameter(0, 0.9f);
        std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
        std::vector<double> scratch[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
        for (std::size_t start = 0; start < kFrames; start += kBlock) {
            double* inputs[2] = {signal[0].data() + start, signal[1].data() + start};
            double* outputs[2] = {out[0].data() + start, out[1].data() + start};
            effect.processDoubleReplacing(inputs, outputs, kBlock);
            if (disturber != nullptr) {
                // Even blocks set 0 and odd blocks 1: start 0 gives 0.0, start 64 gives 1.0. The
                // disturber's parameter thus jumps across the range between any two blocks of the
                // effect, which itself stays at 0.9.
                disturber->setParameter(0, (start / kBlock) % 2 == 0 ? 0.0f : 1.0f);
                double* otherIn[2] = {other[0].data() + start, other[1].data() + start};
                double* otherOut[2] = {scratch[0].data(), scratch[1].data()};
                disturber->processDoubleReplacing(otherIn, otherOut, kBlock);
                // Switches the disturber off and on again after each block, so state that a
                // suspend or resume resets would show up in the effect's next block if the two
                // instances shared it.
                disturber->suspend();
                disturber->dispatch(effMainsChanged, 0, 1);
            }
        }
        return std::vector<std::vector<double>>{out[0], out[1]};
    };
    // The reference is taken before the disturber is constructed, so no second instance from this
    // function exists while it is computed.
    const auto alone = run(nullptr);
    PluginInstance disturber(library, &checkerAudit());
    disturber.resume(96000.0f, kBlock);
    const auto beside = run(&disturber);
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < kFrames; ++i) {
            if (!sameBits(alone[c][i], beside[c][i])) {
                problem = "channel " + std::to_string(c) + " frame " + std::to_string(i) +
                          " differs when a second instance runs beside it";
                return false;
            }
        }
    }
    return true;
}

// An instance changed in every way a host can change one, closed; the
// next one must hold nothing of it.
bool nextInstanceStartsFresh(const std::shared_ptr<PluginLibrary>& library, std::string& problem) {
    // Held by pointer so that it can be destroyed before the second instance is constructed in the
    // same scope.
    auto first = std::make_unique<PluginInstance>(library, &checkerAudit());
    first->setParameter(expected::kAsym.index, 0.9f);
    char name[] = "First";
    first->dispatch(effSetProgramName, 0, 0, name);
    // The returned chunks are not needed. The calls are there so that the first instance has also
    // made a program save and a bank save before it closes.
    first->getChunk(false);
    first->getChunk(true);
    const VstIntPtr closed = first->close();
    first.reset();
    PluginInstance second(library, &checkerAudit());
    const float parameter = second.getParameter(expected::kAsym.index);
    const std::string programName = second.programName();
    // Only the first mismatch is reported, the close answer ahead of the parameter and the name.
    // The result is read from problem itself, so the caller has to pass an empty string.
    if (closed != 1)
        problem = "the changed instance's close answered " + std::to_string(closed);
    else if (parameter != expected::kAsym.defaultValue)
        problem = "the next instance holds " + std::to_string(parameter);
    else if (programName != expected::kDefaultProgramName)
        problem = "the next instance is named \"" + programName + "\"";
    return problem.empty();
}

CaseResult runOpenClose(CheckContext& context) {
    std::vector<float> buffers[4];
    // Buffers 0 and 1 are the inputs and 2 and 3 the outputs, which is why the finite check below
    // starts at 2. They are reused by all cycles.
    for (auto& buffer : buffers) buffer.assign(kBlock, 0.5f);
    float* inputs[2] = {buffers[0].data(), buffers[1].data()};
    float* outputs[2] = {buffers[2].data(), buffers[3].data()};
    int closedWithOne = 0;
    int finite = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        PluginInstance effect(context.library, &checkerAudit());
        effect.resume(44100.0f, kBlock);
        effect.processReplacing(inputs, outputs, kBlock);
        effect.suspend();
        bool allFinite = true;
        for (int c = 2; c < 4; ++c) {
            for (float sample : buffers[c]) allFinite = allFinite && std::isfinite(sample);
        }
        finite += allFinite ? 1 : 0;
        // Closed explicitly because the answer is what gets counted; leaving it to the end of the
        // scope would give nothing to compare with 1.
        closedWithOne += effect.close() == 1 ? 1 : 0;
    }
    std::string staleProblem;
    const bool fresh = nextInstanceStartsFresh(context.library, staleProblem);
    std::string problem;
    const bool independent = sideBySideIndependent(context.library, problem);
    const std::string figures = figuresText(kCycles, " cycles, ", closedWithOne, " closed with 1, ", finite,
                                            " with finite output; after a changed instance ",
                                            fresh ? "the next starts fresh" : "STALE: ", staleProblem,
                                            "; side by side ", independent ? "independent" : "DEPENDENT: ", problem);
    // Both counts must reach kCycles, so a single bad cycle, 999 of 1000, fails the case.
    return passIf(closedWithOne == kCycles && finite == kCycles && fresh && independent, figures);
}

}  // namespace

const CheckCase kOpenCloseCyclesCase{
    "open-close-cycles",
    "1,000 create/open/rate/block/resume/process/suspend/close cycles; the next instance fresh; two independent",
    runOpenClose};

}  // namespace vsthost::check
