// processing-grid: every sample rate x block size x precision x buffer
// layout, the parameter swept: finite, normal output written within the
// frame count only; calls of no frames (or fewer) write nothing; a NaN
// burst clears after the effect's NaN tail.
#include <string>

#include "cases.h"
#include "processing_grid.h"

namespace vsthost::check {

namespace {

CaseResult runGridCase(CheckContext& context) {
    const GridReport report = runProcessingGrid(context.library, context.quick);
    const std::string figures =
        figuresText(report.combinations, " combinations, ", report.frames, " frames; non-finite ", report.nonFinite,
                    ", subnormal ", report.subnormal, ", past the frame count ", report.overruns, ", lasting NaN ",
                    report.lastingNaN, check_support::firstNote(report.firstProblem));
    const bool clean = report.nonFinite == 0 && report.subnormal == 0 && report.overruns == 0 && report.lastingNaN == 0;
    return passIf(clean && report.combinations > 0, figures);
}

}  // namespace

const CheckCase kProcessingGridCase{
    "processing-grid",
    "every sample rate x block size x precision x buffer layout: finite, normal, bounded output; NaN bursts clear",
    runGridCase};

}  // namespace vsthost::check
