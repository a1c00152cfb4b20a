#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "plugin_library.h"

namespace vsthost::check {

// What every case gets: the plug-in under test and how thorough to be.
struct CheckContext {
    std::string pluginPath;
    std::shared_ptr<PluginLibrary> library;
    bool quick = false;
};

// One case's verdict and the figures that back it, printed on one line.
struct CaseResult {
    bool passed = false;
    std::string figures;
};

// A named host-level check, runnable against any build of a plug-in. Each
// lives in its own file and registers itself with a CaseRegistration.
struct CheckCase {
    std::string_view name;     // kebab case, e.g. "open-close-cycles"
    std::string_view summary;  // one line: what it exercises
    CaseResult (*run)(CheckContext& context);
    // False where the case means nothing for this build (e.g. the stack
    // check outside 32-bit Windows); such cases are not run.
    bool (*applies)() = nullptr;
};

std::span<const CheckCase> checkCases();

struct CaseRegistration {
    explicit CaseRegistration(const CheckCase& checkCase);
};

// "passed"/"failed" results with printf-style figures.
CaseResult passIf(bool condition, std::string figures);

}  // namespace vsthost::check
