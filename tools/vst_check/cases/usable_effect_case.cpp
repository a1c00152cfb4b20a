// usable-effect: the entry point gives a VST 2.4 effect this checker can
// drive at all: a record with the VST mark, a dispatcher and a float process
// callback, two inputs and two outputs (the checker drives stereo effects),
// opened and closed again. When it fails, the cases that need an instance
// are left out.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "usable_effect.h"

namespace vsthost::check {

namespace {

CaseResult runUsableEffect(CheckContext& context) {
    const std::string problem = unusableEffectProblem(context.library->entry());
    if (!problem.empty()) return passIf(false, problem);
    return passIf(true, "a VST 2.4 record with a dispatcher and processReplacing, 2 inputs and 2 outputs; opened and "
                        "closed");
}

}  // namespace

const CheckCase kUsableEffectCase{
    "usable-effect", "the entry point gives a stereo VST 2.4 effect the checker can drive", runUsableEffect, nullptr, true};

}  // namespace vsthost::check
