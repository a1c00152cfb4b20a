// The plug-in tests seed instances with srand; a macOS build run through
// the Mach-O loader reaches this process's rand only when the loader
// shares it, as a Mac host's C library is shared with its plug-ins.
#include <gtest/gtest.h>

#include "macho_loader.h"

namespace {

class HostRand : public ::testing::Environment {
public:
    void SetUp() override { machoSetRand(kMachORandGlibc); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HostRand);

}  // namespace
