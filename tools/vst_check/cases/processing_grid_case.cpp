// processing-grid: every sample rate x block size x precision x buffer
// layout, the parameter swept: finite, normal output written within the
// frame count only; calls of no frames (or fewer) write nothing; a NaN
// burst clears after the effect's NaN tail.
#include <cstdio>

#include "cases.h"
#include "processing_grid.h"

namespace vsthost::check {

namespace {

CaseResult runGridCase(CheckContext& context) {
    const GridReport report = runProcessingGrid(context.library, context.quick);
    char figures[512];
    std::snprintf(figures, sizeof figures,
                  "%llu combinations, %llu frames; non-finite %llu, subnormal %llu, past the frame count %llu, "
                  "lasting NaN %llu%s",
                  static_cast<unsigned long long>(report.combinations), static_cast<unsigned long long>(report.frames),
                  static_cast<unsigned long long>(report.nonFinite), static_cast<unsigned long long>(report.subnormal),
                  static_cast<unsigned long long>(report.overruns), static_cast<unsigned long long>(report.lastingNaN),
                  check_support::firstNote(report.firstProblem).c_str());
    const bool clean = report.nonFinite == 0 && report.subnormal == 0 && report.overruns == 0 && report.lastingNaN == 0;
    return passIf(clean && report.combinations > 0, figures);
}

}  // namespace

const CheckCase kProcessingGridCase{
    "processing-grid",
    "every sample rate x block size x precision x buffer layout: finite, normal, bounded output; NaN bursts clear",
    runGridCase};

}  // namespace vsthost::check
