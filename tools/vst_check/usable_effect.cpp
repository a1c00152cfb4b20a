/*
 * Creates an effect through the audit hook and works on the bare record, because PluginInstance
 * would throw where the checker wants a sentence. The record is judged first, then opened if
 * nothing is wrong, and closed if it can be.
 */
#include "usable_effect.h"

#include <cstdio>

#include "checker_audit.h"
#include "effect_expectations.h"

namespace vsthost::check {

namespace {

// Checks run from the mark outwards: without it the other fields mean nothing. The first problem
// found is the one reported.
std::string describe(const AEffect& effect) {
    if (effect.magic != kEffectMagic) {
        char text[96];
        std::snprintf(text, sizeof text, "the entry point returned a record marked 0x%08X, not the VST mark 0x%08X",
                      static_cast<unsigned>(effect.magic), static_cast<unsigned>(kEffectMagic));
        return text;
    }
    if (effect.dispatcher == nullptr) return "the effect record has no dispatcher";
    if (effect.processReplacing == nullptr || (effect.flags & effFlagsCanReplacing) == 0) {
        return "the effect has no float process callback (processReplacing)";
    }
    if (effect.numInputs != expected::kNumInputs || effect.numOutputs != expected::kNumOutputs) {
        return "the effect announces " + std::to_string(effect.numInputs) + " inputs and " +
               std::to_string(effect.numOutputs) + " outputs; the checker drives stereo effects (" +
               std::to_string(expected::kNumInputs) + " and " + std::to_string(expected::kNumOutputs) + ")";
    }
    return {};
}

}  // namespace

std::string unusableEffectProblem(VstPluginMainProc entry) {
    AEffect* effect = checkerAudit().create(entry);
    if (effect == nullptr) return "the entry point returned no effect";
    const std::string problem = describe(*effect);
    // With no mark or no dispatcher there is nothing to send effClose to.
    if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) return problem;
    if (problem.empty()) checkerAudit().dispatch(effect, effOpen, 0, 0, nullptr, 0.0f);
    // Also reached by an effect that was never opened, such as a mono one.
    checkerAudit().dispatch(effect, effClose, 0, 0, nullptr, 0.0f);
    return problem;
}

}  // namespace vsthost::check
