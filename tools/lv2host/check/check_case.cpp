#include "check_case.h"

#include <algorithm>
#include <vector>

namespace lv2host::check {

namespace {

std::vector<CheckCase>& table() {
    static std::vector<CheckCase> entries;
    return entries;
}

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

}  // namespace lv2host::check
