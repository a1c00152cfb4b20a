// display-fits-8-bytes: the parameter's display for every value in the
// effect's table, each into a buffer of exactly the limit plus the NUL:
// the expected text, nothing past the buffer, the answer 0.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "guarded_buffer.h"
#include "plugin_instance.h"
#include "vst2_text_limits.h"

namespace vsthost::check {

namespace {

CaseResult runDisplay(CheckContext& context) {
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    const auto size = static_cast<std::size_t>(textLimit(effGetParamDisplay)) + 1;
    for (const expected::Display& display : expected::kDisplays) {
        instance.setParameter(expected::kAsym.index, display.value);
        TextBuffer buffer = textBuffer(size);
        const VstIntPtr answer = instance.dispatch(effGetParamDisplay, expected::kAsym.index, 0, buffer.data());
        const std::string shown = textIn(buffer);
        findings.expectThat(shown == display.text,
                            [&] { return "shows \"" + shown + "\" where \"" + display.text + "\" is expected"; });
        findings.expectThat(buffer.guardsIntact(), [&] {
            return std::string("wrote past ") + std::to_string(size) + " bytes for " + display.text;
        });
        findings.expectThat(answer == 0, [&] { return "answered " + std::to_string(answer) + " for " + display.text; });
    }
    return findings.result(std::to_string(std::size(expected::kDisplays)) + " values into " + std::to_string(size) +
                           "-byte buffers");
}

}  // namespace

const CheckCase kDisplayCase{"display-fits-8-bytes",
                             "the display table: digits cut, not rounded, to 8 characters and a NUL, nothing past",
                             runDisplay};

}  // namespace vsthost::check
