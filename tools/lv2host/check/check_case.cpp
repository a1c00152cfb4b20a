#include "check_case.h"
#include "case_registry.h"

namespace lv2host::check {

namespace {

// The usable plug-in first, then what the file says, instances, audio and
// the machine-level checks, whatever the link order was.
constexpr std::string_view kOrder[] = {"usable-plugin",
                                       "descriptor",
                                       "exports",
                                       "open-close-cycles",
                                       "reactivation",
                                       "processing-grid",
                                       "block-partition-invariance",
                                       "in-place",
                                       "matches-core",
                                       "non-finite-control",
                                       "isolation",
                                       "realtime",
                                       "fpu-state"};

}  // namespace

std::span<const CheckCase> checkCases() { return check_support::registeredCasesInOrder<CheckCase>(kOrder); }

}  // namespace lv2host::check
