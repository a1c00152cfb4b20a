// For the tests that seed instances with srand: a macOS image run through
// the Mach-O loader reaches this process's rand only when the loader shares
// the C library's, as a Mac host's C library is shared with its plug-ins.
// Linked into a test program, it sets that before the first test.
#include <gtest/gtest.h>

#include "macho_loader.h"

namespace {

class HostRand : public ::testing::Environment {
public:
    void SetUp() override { machoSetRand(kMachORandGlibc); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HostRand);

}  // namespace
