/*
 * Fixes which cases exist and their order, and turns a case's counted expectations into one
 * verdict with its figures.
 */
#include "check_case.h"

#include "cases/cases.h"

namespace vsthost::check {

namespace {

// Addresses only, so the table is fixed before any code runs, whatever the
// order the case files were linked in.
constexpr const CheckCase* kCases[] = {
    &kUsableEffectCase,    &kOpenCloseCyclesCase, &kOldHostGetsNullCase, &kAEffectValuesCase,     &kFreshThreadSeedsCase,
    &kProcessingGridCase,  &kBlockPartitionCase,  &kMatchesCoreCase,       &kParameterCase,
    &kStateCase,           &kChunkMemoryCase,     &kProgramRequestsCase,   &kTextBoundsCase,
    &kDisplayCase,         &kCanDoCase,           &kBaseAnswersCase,       &kThreadsCase,
    &kRealtimeCase,        &kFpuStateCase,        &kCallingConventionCase, &kDenormalCostCase,
    &kExportsCase,
};

}  // namespace

// The view points into static storage, so it stays valid after the call.
std::span<const CheckCase* const> checkCases() { return kCases; }

// The text is copied only for the first failure; the lambda runs before this returns, so the view
// need not outlive the call.
bool Findings::expect(bool ok, std::string_view what) {
    return expectThat(ok, [what] { return std::string(what); });
}

// 5 checked with 2 failed gives "5 expectations, 2 failed; first: " and the earlier failure's
// words.
std::string Findings::tally() const {
    std::string text = std::to_string(checked_) + " expectations, " + std::to_string(failed_) + " failed";
    if (failed_ > 0) text += "; first: " + first_;
    return text;
}

// Zero expectations fail even with failed_ at 0, so a case that skipped its checks cannot pass.
CaseResult Findings::result(const std::string& figures) const {
    return passIf(checked_ > 0 && failed_ == 0, figures.empty() ? tally() : figures + "; " + tally());
}

}  // namespace vsthost::check
