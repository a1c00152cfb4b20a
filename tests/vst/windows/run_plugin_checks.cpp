// Runs the plug-in checks against one plug-in file and reports one line per
// check; the exit code counts the failures. Cross-built for Windows and run
// under Wine by the Linux test suite.

#include <cstdio>
#include <exception>
#include <memory>

#include "plugin_checks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }
    std::shared_ptr<vsthost::PluginLibrary> library;
    try {
        library = std::make_shared<vsthost::PluginLibrary>(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    int failed = 0;
    for (const auto& check : tavelmorine::test::pluginChecks()) {
        std::string failures;
        try {
            failures = check.run(library);
        } catch (const std::exception& error) {
            failures = std::string("threw: ") + error.what() + "\n";
        }
        std::printf("%-22s %s  %s\n", check.name, failures.empty() ? "pass" : "FAIL", check.description);
        if (!failures.empty()) {
            std::printf("%s", failures.c_str());
            ++failed;
        }
    }
    std::printf("%d of %zu checks failed\n", failed, tavelmorine::test::pluginChecks().size());
    return failed;
}
