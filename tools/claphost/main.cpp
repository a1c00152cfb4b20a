// claphost: a CLAP host of our own, to load, describe, render through and
// check CLAP plug-ins.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"

// Exit status: 2 when the command is missing or unknown, 1 when a command throws, otherwise
// whatever the command returns.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: claphost COMMAND ...\n"
                     "  info PLUGIN.clap                        descriptor, ports, parameters, latency, tail\n"
                     "  render PLUGIN.clap IN OUT [options]     process an audio file (render --help)\n"
                     "  check PLUGIN.clap [--case NAME]...      the host-level checks; non-zero if any fails\n");
        return 2;
    }
    const std::string command = argv[1];
    // The check above guarantees argc is at least 2, so this range is valid; for "claphost info"
    // it is empty, and the command itself has to notice the missing path.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    // The commands report bad arguments by throwing, so this is where their messages reach stderr.
    try {
        if (command == "info") return claphost::commandInfo(arguments);
        if (command == "render") return claphost::commandRender(arguments);
        if (command == "check") return claphost::commandCheck(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "claphost: error: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "claphost: unknown command %s\n", command.c_str());
    return 2;
}
