// The plug-in checks, run on the built Linux plug-in through its dispatcher.

#include <gtest/gtest.h>

#include "plugin_checks.h"

namespace tavelmorine::test {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PluginCheck's
// namespace.
void PrintTo(const PluginCheck& check, std::ostream* stream) { *stream << check.name; }

namespace {

class PluginCheckTest : public ::testing::TestWithParam<PluginCheck> {};

TEST_P(PluginCheckTest, Passes) {
    // A function-local static is built on the first run and then shared, so the library is loaded
    // once per test process.
    static const auto library = std::make_shared<vsthost::PluginLibrary>(TAVELMORINE_SO_PATH);
    const std::string failures = GetParam().run(library);
    EXPECT_TRUE(failures.empty()) << GetParam().description << "\n" << failures;
}

INSTANTIATE_TEST_SUITE_P(LinuxPlugin, PluginCheckTest, ::testing::ValuesIn(pluginChecks()),
                         [](const ::testing::TestParamInfo<PluginCheck>& param) {
                             std::string name = param.param.name;
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so a name like "a-b" is registered as "a_b".
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tavelmorine::test
