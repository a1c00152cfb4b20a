// The behaviour tests script rand through the C library's symbol; the image
// reaches that symbol only with the loader's C-library rand.
#include <gtest/gtest.h>

#include "macho_loader.h"

namespace {

class CLibraryRand : public ::testing::Environment {
public:
    void SetUp() override { machoSetRand(kMachORandGlibc); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CLibraryRand);

}  // namespace
