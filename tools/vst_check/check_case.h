#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "case_runner.h"
#include "figures_text.h"
#include "plugin_library.h"

namespace vsthost::check {

// What every case gets: the plug-in under test and how thorough to be.
struct CheckContext {
    std::string pluginPath;
    std::shared_ptr<PluginLibrary> library;
    bool quick = false;
};

// One case's verdict and the figures that back it, printed on one line.
using CaseResult = check_support::CaseResult;

// A named host-level check, runnable against any build of the plug-in.
// Each lives in its own file under cases/ and is listed in check_case.cpp.
struct CheckCase {
    std::string_view name;     // kebab case, e.g. "open-close-cycles"
    std::string_view summary;  // one line: what it exercises
    CaseResult (*run)(CheckContext& context);
    // False where the case means nothing for this build (e.g. the stack
    // check outside 32-bit Windows); such cases are not run.
    bool (*applies)() = nullptr;
    // The first case: whether the effect can be driven at all. When it
    // fails, only the standalone cases (those that look at the file and
    // check what they can of an unusable effect) still run.
    bool gate = false;
    bool standalone = false;
};

// Every case, in the order a reader expects: lifecycle first, then audio,
// parameter and state, texts, threads and the machine-level checks.
std::span<const CheckCase* const> checkCases();

// "passed"/"failed" results with figures, and the figures written piece by piece.
using check_support::figuresText;
using check_support::passIf;

// Expectations counted one by one, for cases that hold many; the first one
// that fails is kept in words.
class Findings {
public:
    // Counts one expectation; answers ok.
    bool expect(bool ok, std::string_view what);
    // As above, describing the failure only when there is one to describe.
    template <typename Describe>
    bool expectThat(bool ok, Describe describe) {
        ++checked_;
        if (!ok && failed_++ == 0) first_ = describe();
        return ok;
    }

    std::size_t checked() const { return checked_; }
    std::size_t failed() const { return failed_; }
    // "N expectations, M failed[; first: ...]"
    std::string tally() const;
    // Passed when something was checked and nothing failed; the figures end
    // with the tally.
    CaseResult result(const std::string& figures) const;

private:
    std::size_t checked_ = 0;
    std::size_t failed_ = 0;
    std::string first_;
};

}  // namespace vsthost::check
