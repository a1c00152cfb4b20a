#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case_runner.h"
#include "loaded_component.h"

namespace auhost::check {

using check_support::CaseResult;

// What every case gets: the component file, loaded once and registered.
struct CheckContext {
    std::string componentPath;
    std::unique_ptr<LoadedComponent> component;
    bool machO = false;  // the macOS build, through our loader
};

struct CheckCase {
    const char* name;
    const char* description;
    CaseResult (*run)(CheckContext& context);
    bool (*applies)() = nullptr;  // null: always
};

// Every case, in the order they run.
const std::vector<const CheckCase*>& checkCases();

using check_support::passIf;

}  // namespace auhost::check
