/*
 * Gathers the cases, each defined in its own source, into one list of pointers that is built on
 * the first call and shared by later callers.
 */
#include "check_case.h"

#include "cases.h"

namespace auhost::check {

const std::vector<const CheckCase*>& checkCases() {
    static const std::vector<const CheckCase*> cases = {
        &kOpenCloseCyclesCase, &kFormatsCase,      &kParameterInfoCase, &kClassInfoCase,  &kRenderSlicesCase,
        &kScheduledEventsCase, &kBypassResetCase,  &kSilenceFlagsCase,  &kThreadsCase,    &kRealtimeCase,
        &kFpuStateCase,        &kDenormalCostCase, &kExportsCase,
    };
    return cases;
}

}  // namespace auhost::check
