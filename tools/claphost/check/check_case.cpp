#include "check_case.h"

#include <algorithm>
#include <vector>

namespace claphost::check {

namespace {

std::vector<CheckCase>& table() {
    static std::vector<CheckCase> entries;
    return entries;
}

// Entry and description first, then audio, state, threads and the
// machine-level checks, whatever the link order was.
constexpr std::string_view kOrder[] = {"exports",         "entry-init-repeat", "factory-refusals", "descriptor",
                                       "audio-ports",     "params",            "processing-grid",
                                       "block-partition-invariance", "isolation", "state", "thread-rules",
                                       "realtime",        "fpu-state"};

std::size_t rank(std::string_view name) {
    return static_cast<std::size_t>(std::find(std::begin(kOrder), std::end(kOrder), name) - std::begin(kOrder));
}

}  // namespace

std::span<const CheckCase> checkCases() {
    std::sort(table().begin(), table().end(), [](const CheckCase& a, const CheckCase& b) {
        return rank(a.name) != rank(b.name) ? rank(a.name) < rank(b.name) : a.name < b.name;
    });
    return table();
}

CaseRegistration::CaseRegistration(const CheckCase& checkCase) { table().push_back(checkCase); }

}  // namespace claphost::check
