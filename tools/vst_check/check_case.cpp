#include "check_case.h"

#include <algorithm>
#include <vector>

namespace vsthost::check {

namespace {

std::vector<CheckCase>& table() {
    static std::vector<CheckCase> entries;
    return entries;
}

// The order a reader expects: lifecycle first, then audio, state, texts,
// threads and the machine-level checks, whatever the link order was.
constexpr std::string_view kOrder[] = {"open-close-cycles", "processing-grid", "block-partition-invariance",
                                       "state",             "text-bounds",     "threads",
                                       "realtime",          "fpu-state",       "calling-convention",
                                       "denormal-cost",     "exports"};

std::size_t rank(std::string_view name) {
    const auto found = std::find(std::begin(kOrder), std::end(kOrder), name);
    return static_cast<std::size_t>(found - std::begin(kOrder));
}

}  // namespace

std::span<const CheckCase> checkCases() {
    std::stable_sort(table().begin(), table().end(),
                     [](const CheckCase& a, const CheckCase& b) { return rank(a.name) < rank(b.name); });
    return table();
}

CaseRegistration::CaseRegistration(const CheckCase& checkCase) { table().push_back(checkCase); }

CaseResult passIf(bool condition, std::string figures) { return CaseResult{condition, std::move(figures)}; }

}  // namespace vsthost::check
