#pragma once

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace check_support {

// Cases that register themselves at namespace scope, one list per case type
// (any struct with a `name`), read in an order fixed by the checker whatever
// the link order was.
template <typename Case>
std::vector<Case>& registeredCases() {
    static std::vector<Case> entries;
    return entries;
}

template <typename Case>
struct CaseRegistration {
    explicit CaseRegistration(const Case& checkCase) { registeredCases<Case>().push_back(checkCase); }
};

// The registered cases, those named in `order` first and as listed there,
// then the others by name.
template <typename Case>
std::span<const Case> registeredCasesInOrder(std::span<const std::string_view> order) {
    const auto rank = [order](std::string_view name) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin());
    };
    auto& cases = registeredCases<Case>();
    std::sort(cases.begin(), cases.end(), [&rank](const Case& a, const Case& b) {
        return rank(a.name) != rank(b.name) ? rank(a.name) < rank(b.name) : a.name < b.name;
    });
    return cases;
}

}  // namespace check_support
