#pragma once

// The seeds a fresh instance draws: on Linux from glibc's unseeded rand,
// read from a process that did nothing else; on Windows from msvcrt's
// sequence of a new thread.

#include <gtest/gtest.h>

#include <cstdio>

#include "reference.h"
#include "run_command.h"

namespace tavelmorine::test {

inline Seeds freshLinuxProcessSeeds() {
    const CommandResult result = runCommand({FIRST_DRAWS_PATH});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    int first = 0;
    int second = 0;
    EXPECT_EQ(std::sscanf(result.output.c_str(), "%d %d", &first, &second), 2) << result.output;
    EXPECT_EQ(first, expected::kGlibcFreshDraws[0]);
    EXPECT_EQ(second, expected::kGlibcFreshDraws[1]);
    return {expected::seedFromDraw(first), expected::seedFromDraw(second)};
}

inline constexpr Seeds kWindowsFreshThreadSeeds{expected::seedFromDraw(expected::kMsvcrtFreshDraws[0]),
                                                expected::seedFromDraw(expected::kMsvcrtFreshDraws[1])};

}  // namespace tavelmorine::test
