#include "check_case.h"
#include "case_registry.h"

namespace claphost::check {

namespace {

// Entry and description first, then audio, state, threads and the
// machine-level checks, whatever the link order was.
constexpr std::string_view kOrder[] = {"exports",         "entry-init-repeat", "factory-refusals", "descriptor",
                                       "audio-ports",     "params",            "processing-grid",
                                       "block-partition-invariance", "isolation", "state", "thread-rules",
                                       "realtime",        "fpu-state"};

}  // namespace

std::span<const CheckCase> checkCases() { return check_support::registeredCasesInOrder<CheckCase>(kOrder); }

}  // namespace claphost::check
