// state: a save loads into a new instance and brings its parameters along;
// streams that move one byte a call work the same; truncated states are
// refused and change nothing.

#include <string>

#include "check_case.h"
#include "clap_instance.h"

namespace claphost::check {

namespace {

// Saves a source instance's state after moving its first parameter off to three quarters of its
// range, then loads the bytes into new instances. The whole save has to load in one go and in
// one-byte steps, and the slow save must equal the fast one byte for byte. Every shorter prefix
// must be refused. Later problems overwrite earlier ones, so the report names the last one found.
CaseResult runState(CheckContext& context) {
    ClapInstance source(context.library);
    if (source.state() == nullptr) return {false, "no state extension"};
    std::string problem;
    clap_param_info_t info{};
    const bool hasParameter = source.params() != nullptr && source.params()->get_info(&source.plugin(), 0, &info);
    double target = 0.0;
    if (hasParameter) {
        target = info.min_value + (info.max_value - info.min_value) * 0.75;
        const ParameterChange change{0, info.id, target};
        source.flush({&change, 1});
    }
    const auto saved = source.saveState();
    const auto savedSlowly = source.saveState(1);
    if (!saved || saved->empty()) return {false, "save refused or empty"};
    if (!savedSlowly || *savedSlowly != *saved) problem = "a one-byte-a-call save differs";

    ClapInstance target1(context.library);
    if (!target1.loadState(*saved)) problem = "load of a save refused";
    if (hasParameter && target1.parameterValue(info.id) != target) problem = "load did not restore the parameter";
    ClapInstance target2(context.library);
    if (!target2.loadState(*saved, 1)) problem = "a one-byte-a-call load refused";

    int truncationsTaken = 0;
    // Lengths run from 0, the empty state, to one byte short of the whole: a 10-byte save gives
    // ten prefixes.
    for (std::size_t length = 0; length < saved->size(); ++length) {
        // A new instance for each prefix keeps one load from influencing the next.
        ClapInstance fresh(context.library);
        // Read before the load, so a refused one can be shown to have left the value alone.
        const auto before = hasParameter ? fresh.parameterValue(info.id) : std::nullopt;
        const std::vector<std::uint8_t> part(saved->begin(), saved->begin() + static_cast<std::ptrdiff_t>(length));
        if (fresh.loadState(part)) ++truncationsTaken;
        else if (hasParameter && fresh.parameterValue(info.id) != before) problem = "a refused load changed a value";
    }
    if (truncationsTaken > 0) problem = std::to_string(truncationsTaken) + " truncated states taken";
    return {problem.empty(), std::to_string(saved->size()) + "-byte state, " + std::to_string(saved->size()) +
                                 " truncations refused" + (problem.empty() ? "" : "; " + problem)};
}

const CaseRegistration state{
    {"state", "save and load round trip, one byte a call, truncated states refused", runState}};

}  // namespace

}  // namespace claphost::check
