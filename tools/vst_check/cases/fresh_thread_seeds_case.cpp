// fresh-thread-seeds: on a thread whose C library rand sequence starts
// afresh (any new thread on Windows; elsewhere the one process-wide
// sequence, restarted with srand(1)), the first instance seeds its
// generators from the sequence's first two draws and the next instance from
// the two after; an old host's refusal draws nothing.
#include <cstdlib>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "fresh_thread.h"
#include "host_callback.h"
#include "seed_readback.h"

namespace vsthost::check {

namespace {

CaseResult runFreshThreadSeeds(CheckContext& context) {
    Seeds first{};
    Seeds second{};
    bool refused = false;
    onNewThread([&] {
#if !defined(_WIN32)
        std::srand(1);
#endif
        setHostVersionAnswer(expected::kRefusedHostVersion);
        refused = checkerAudit().create(context.library->entry()) == nullptr;
        setHostVersionAnswer(kVstVersion);
        PluginInstance firstInstance(context.library, &checkerAudit());
        first = readSeeds(firstInstance);
        PluginInstance secondInstance(context.library, &checkerAudit());
        second = readSeeds(secondInstance);
    });
    const auto& draws = expected::kFreshDraws;
    const Seeds wantedFirst{expected::seedFromDraw(draws[0]), expected::seedFromDraw(draws[1])};
    const Seeds wantedSecond{expected::seedFromDraw(draws[2]), expected::seedFromDraw(draws[3])};
    const bool firstRight = first.left == wantedFirst.left && first.right == wantedFirst.right;
    const bool secondRight = second.left == wantedSecond.left && second.right == wantedSecond.right;
    const std::string figures = figuresText("first instance seeds ", first.left, " and ", first.right, " (expected ",
                                            wantedFirst.left, " and ", wantedFirst.right, "), second ", second.left,
                                            " and ", second.right, " (expected ", wantedSecond.left, " and ",
                                            wantedSecond.right, ")", refused ? "" : "; the old host got an instance");
    return passIf(refused && firstRight && secondRight, figures);
}

}  // namespace

const CheckCase kFreshThreadSeedsCase{
    "fresh-thread-seeds", "instances seed from the C library's draws in turn, from a fresh sequence's first",
    runFreshThreadSeeds};

}  // namespace vsthost::check
