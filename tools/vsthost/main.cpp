// vsthost: loads VST 2.4 plug-ins and runs them. The subcommands live in
// commands/, one per file, and register themselves.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host_error.h"
#include "subcommand.h"

namespace {

void printHelp(std::FILE* stream) {
    std::fprintf(stream, "Usage: vsthost COMMAND [arguments]\n\nCommands:\n");
    for (const vsthost::Subcommand& subcommand : vsthost::subcommands()) {
        std::fprintf(stream, "  %.*s %.*s\n      %.*s\n", static_cast<int>(subcommand.name.size()),
                     subcommand.name.data(), static_cast<int>(subcommand.usage.size()), subcommand.usage.data(),
                     static_cast<int>(subcommand.summary.size()), subcommand.summary.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printHelp(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        printHelp(stdout);
        return 0;
    }
    const vsthost::Subcommand* subcommand = vsthost::findSubcommand(name);
    if (subcommand == nullptr) {
        std::fprintf(stderr, "vsthost: unknown command '%s'\n\n", name.c_str());
        printHelp(stderr);
        return 2;
    }
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    try {
        return subcommand->run(arguments);
    } catch (const vsthost::HostError& error) {
        std::fprintf(stderr, "vsthost %s: %s\n", name.c_str(), error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vsthost %s: unexpected failure: %s\n", name.c_str(), error.what());
    }
    return 1;
}
