#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "case_registry.h"
#include "case_runner.h"
#include "lv2_library.h"

namespace lv2host::check {

// What every case gets: the plug-in under test, loaded once.
struct CheckContext {
    std::string pluginPath;
    std::shared_ptr<const Lv2Library> library;
};

// One case's verdict and the figures that back it, printed on one line.
using CaseResult = check_support::CaseResult;

// A named host-level check, runnable against any LV2 stereo effect with
// the port layout of lv2_instance.h. Each registers itself with a
// CaseRegistration at namespace scope.
struct CheckCase {
    std::string_view name;     // kebab case
    std::string_view summary;  // one line: what it exercises
    CaseResult (*run)(CheckContext& context);
    // The plug-in can be driven at all; the cases after it need that.
    bool gate = false;
    // Runs even when the gate failed: it reads the file only.
    bool standalone = false;
};

std::span<const CheckCase> checkCases();

using CaseRegistration = check_support::CaseRegistration<CheckCase>;

}  // namespace lv2host::check
