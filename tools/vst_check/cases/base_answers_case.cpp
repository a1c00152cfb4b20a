// base-answers: the requests with a fixed answer (identity numbers,
// automation, properties, speakers, bypass, precision, the editor it does
// not have, unknown and deprecated opcodes) answer as expected, before and
// after a resume; a text to parameter conversion changes nothing; resuming
// asks the host for nothing the effect does not take.
#include <array>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "host_callback.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

void askAll(PluginInstance& instance, const char* when, Findings& findings) {
    // Room for any record an opcode may fill; a text for the one that reads one.
    std::array<unsigned char, 512> scratch{};
    char number[] = "0.75";
    for (const expected::Answer& request : expected::kFixedAnswers) {
        scratch.fill(0);
        void* ptr = scratch.data();
        if (request.opcode == effString2Parameter) ptr = number;
        if (request.opcode == effSetSpeakerArrangement) ptr = nullptr;
        const VstIntPtr answer = instance.dispatch(request.opcode, request.index, request.value, ptr);
        findings.expectThat(answer == request.answer, [&] {
            return std::string(request.what) + " " + when + " answered " + std::to_string(answer) + ", not " +
                   std::to_string(request.answer);
        });
    }
}

CaseResult runBaseAnswers(CheckContext& context) {
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    askAll(instance, "before resume", findings);
    const float parameter = instance.getParameter(expected::kAsym.index);
    findings.expectThat(parameter == expected::kAsym.defaultValue,
                        [&] { return "text to parameter set it to " + std::to_string(parameter); });

    resetHostCallCounts();
    instance.resume(48000.0f, 256);
    instance.suspend();
    instance.resume(96000.0f, 64);
    for (VstInt32 opcode : expected::kHostRequestsNeverMade) {
        const std::uint64_t calls = hostCallCount(opcode);
        findings.expectThat(calls == 0, [&] {
            return "resuming asked the host " + std::to_string(calls) + " times with opcode " + std::to_string(opcode);
        });
    }
    askAll(instance, "after resume", findings);
    return findings.result(std::to_string(std::size(expected::kFixedAnswers)) + " requests twice");
}

}  // namespace

const CheckCase kBaseAnswersCase{
    "base-answers", "fixed answers: identity numbers, automation, properties, editor, unknown opcodes; no MIDI asked",
    runBaseAnswers};

}  // namespace vsthost::check
