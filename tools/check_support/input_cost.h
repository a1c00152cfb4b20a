#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

namespace check_support {

// What the checkers' denormal-cost cases share: how much slower than
// ordinary audio other kinds of input may be processed, and how such a
// ratio is timed on a machine that others share.
inline constexpr double kInputCostLimit = 1.2;
inline constexpr int kInputCostAttempts = 3;

// Under a sanitizer the timings measure its instrumentation, not the plug-in.
inline bool timingMeaningful() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

// The seconds `work` takes.
template <typename Work>
double secondsFor(Work&& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The least time `secondsForKind(kind)` answers for each of Kinds kinds over
// `repetitions` rounds, the kind timed first rotating from round to round,
// so that machine noise hits all kinds alike and one lucky or unlucky moment
// does not decide a ratio.
template <std::size_t Kinds, typename Time>
std::array<double, Kinds> fastestOfEachKind(int repetitions, Time&& secondsForKind) {
    std::array<double, Kinds> best;
    best.fill(1e30);
    for (int r = 0; r < repetitions; ++r) {
        for (std::size_t k = 0; k < Kinds; ++k) {
            const std::size_t kind = (static_cast<std::size_t>(r) + k) % Kinds;
            best[kind] = std::min(best[kind], secondsForKind(kind));
        }
    }
    return best;
}

// A real cost on some input shows in every attempt; a busy machine seldom
// twice in a row. So `attempt` (which measures once, keeps the best
// measurement so far and answers whether that is still over the limit) runs
// again while it answers true, up to kInputCostAttempts times. Answers how
// many attempts ran.
template <typename Attempt>
int attemptsWhileOverLimit(Attempt&& attempt) {
    int attempts = 0;
    bool over = true;
    while (attempts < kInputCostAttempts && over) {
        ++attempts;
        over = attempt();
    }
    return attempts;
}

}  // namespace check_support
