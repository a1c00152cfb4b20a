// aeffect-values: a new instance's record as the effect announces itself:
// programs, parameters, channels, flags, unique ID, version, latency, the
// reserved fields clear and every callback present.
#include <cstdio>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

// Nothing resumes the instance or sets a parameter between its creation and the reads; such a call
// placed above them would test a used instance instead of a new one.
CaseResult runAEffectValues(CheckContext& context) {
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    const AEffect& e = instance.effect();
    // Both sides are taken as long long, so 32-bit and pointer-sized fields share one exact
    // comparison.
    auto field = [&](const char* name, long long actual, long long wanted) {
        findings.expectThat(actual == wanted, [&] {
            return std::string(name) + " is " + std::to_string(actual) + ", not " + std::to_string(wanted);
        });
    };
    field("magic", e.magic, kEffectMagic);
    field("numPrograms", e.numPrograms, expected::kNumPrograms);
    field("numParams", e.numParams, expected::kNumParams);
    field("numInputs", e.numInputs, expected::kNumInputs);
    field("numOutputs", e.numOutputs, expected::kNumOutputs);
    field("flags", e.flags, expected::kFlags);
    field("uniqueID", e.uniqueID, expected::kUniqueID);
    field("version", e.version, expected::kVersion);
    field("initialDelay", e.initialDelay, expected::kInitialDelay);
    // The reserved fields are pointer-sized; widened to long long they keep every bit in 64-bit
    // builds, so a stray value in the upper half fails too.
    field("resvd1", static_cast<long long>(e.resvd1), 0);
    field("resvd2", static_cast<long long>(e.resvd2), 0);
    findings.expect(e.ioRatio == 1.0f, "ioRatio is not 1");
    findings.expect(e.object != nullptr, "object is null");
    // One finding covers all six pointers, so a failure does not tell which of them is null.
    findings.expect(
        e.dispatcher && e.process && e.setParameter && e.getParameter && e.processReplacing && e.processDoubleReplacing,
        "a callback is null");
    // Five decimals of up to 11 characters, two hex numbers of up to 8 and 60 characters of fixed
    // text make 131 at most, plus the NUL. Count again before adding a field.
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "%d programs, %d parameters, %d in, %d out, flags 0x%X, ID 0x%08X, version %d",
                  static_cast<int>(e.numPrograms), static_cast<int>(e.numParams), static_cast<int>(e.numInputs),
                  static_cast<int>(e.numOutputs), static_cast<unsigned>(e.flags), static_cast<unsigned>(e.uniqueID),
                  static_cast<int>(e.version));
    return findings.result(figures);
}

}  // namespace

const CheckCase kAEffectValuesCase{
    "aeffect-values", "a new instance's record: counts, flags, unique ID, version, no delay, every callback",
    runAEffectValues};

}  // namespace vsthost::check
