#pragma once

// The seeds a fresh instance of the Linux build draws: the first two values
// of glibc's unseeded rand, read from a process that did nothing else.

#include <gtest/gtest.h>

#include <cstdio>

#include "core_reference.h"
#include "run_command.h"

namespace tavelmorine::test {

inline Seeds freshLinuxProcessSeeds() {
    const CommandResult result = runCommand({FIRST_DRAWS_PATH});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    int first = 0;
    int second = 0;
    EXPECT_EQ(std::sscanf(result.output.c_str(), "%d %d", &first, &second), 2) << result.output;
    EXPECT_EQ(first, 1804289383);
    EXPECT_EQ(second, 846930886);
    return {0u - static_cast<std::uint32_t>(first), 0u - static_cast<std::uint32_t>(second)};
}

// msvcrt's rand on a new thread starts 41, 18467.
inline constexpr Seeds kWindowsFreshThreadSeeds{0u - 41u, 0u - 18467u};

}  // namespace tavelmorine::test
