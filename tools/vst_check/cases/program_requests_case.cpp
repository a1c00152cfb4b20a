// program-requests: an effect with no programs stays at program 0 whatever
// a host selects, answers 0 to the indexed name and writes nothing; a
// program name longer than the limit is cut to it.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "guarded_buffer.h"
#include "plugin_instance.h"
#include "vst2_text_limits.h"

namespace vsthost::check {

namespace {

// Sends program selection, indexed name and naming requests to one instance and gathers the broken
// expectations in Findings, so an early failure does not stop the later checks. The expected
// answers for the first two kinds hold only for an effect without programs, which this assertion
// pins at compile time.
static_assert(expected::kNumPrograms == 0, "the requests below are those of an effect without programs");

CaseResult runProgramRequests(CheckContext& context) {
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    // The current program is asked for after each selection, so the message can name the request
    // that moved it. The list includes a negative number as well as numbers past the end.
    for (VstIntPtr program : {0, 1, 5, -1}) {
        instance.dispatch(effSetProgram, 0, program);
        const VstIntPtr current = instance.dispatch(effGetProgram);
        findings.expectThat(current == 0, [&] {
            return "after selecting program " + std::to_string(program) + " the program is " + std::to_string(current);
        });
    }
    const auto limit = static_cast<std::size_t>(textLimit(effGetProgramNameIndexed));
    for (VstInt32 index : {0, 1, 5}) {
        // A new buffer for each index, so a write is blamed on the request that made it. The extra
        // byte leaves room for the terminator.
        TextBuffer indexed = textBuffer(limit + 1);
        const VstIntPtr answer = instance.dispatch(effGetProgramNameIndexed, index, 0, indexed.data());
        findings.expectThat(answer == 0 && indexed.untouched(), [&] {
            return "the indexed name of program " + std::to_string(index) + " answered " + std::to_string(answer) +
                   (indexed.untouched() ? "" : " and wrote");
        });
    }

    const auto nameLimit = static_cast<std::size_t>(textLimit(effGetProgramName));
    std::string longName;
    // Six characters over the limit. With a limit of 24 that makes 30, 'a' to 'z' followed by
    // "abcd", and the name expected back is 'a' to 'x'.
    for (std::size_t i = 0; i < nameLimit + 6; ++i) longName += static_cast<char>('a' + i % 26);
    findings.expect(instance.dispatch(effSetProgramName, 0, 0, longName.data()) == 0,
                    "naming the program answered other than 0");
    TextBuffer name = textBuffer(nameLimit + 1);
    instance.dispatch(effGetProgramName, 0, 0, name.data());
    findings.expectThat(textIn(name) == longName.substr(0, nameLimit),
                        [&] { return "a long name reads back as \"" + textIn(name) + "\""; });
    // Checked apart from the text, since the name can read back correctly even if bytes beyond the
    // buffer were written.
    findings.expect(name.guardsIntact(), "reading the program name wrote past the buffer");
    return findings.result("");
}

}  // namespace

const CheckCase kProgramRequestsCase{
    "program-requests", "no programs: the current program stays 0, indexed names untouched; long names cut to 24",
    runProgramRequests};

}  // namespace vsthost::check
