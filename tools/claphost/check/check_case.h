#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "case_registry.h"
#include "case_runner.h"
#include "clap_library.h"

namespace claphost::check {

// What every case gets: the plug-in file under test, loaded once.
struct CheckContext {
    std::string pluginPath;
    std::shared_ptr<ClapLibrary> library;
};

// One case's verdict and the figures that back it, printed on one line.
using CaseResult = check_support::CaseResult;

// A named host-level check, runnable against any stereo CLAP effect. Each
// registers itself with a CaseRegistration at namespace scope.
struct CheckCase {
    std::string_view name;     // kebab case
    std::string_view summary;  // one line: what it exercises
    CaseResult (*run)(CheckContext& context);
};

std::span<const CheckCase> checkCases();

using CaseRegistration = check_support::CaseRegistration<CheckCase>;

}  // namespace claphost::check
