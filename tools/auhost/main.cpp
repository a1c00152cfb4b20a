// auhost: an Audio Unit host of our own for the Linux build of the component.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: auhost COMMAND ...\n"
                     "  info COMPONENT.so                       version, parameter, latency and tail\n"
                     "  render COMPONENT.so IN OUT [options]    process an audio file (render --help)\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "info") return auhost::commandInfo(arguments);
    if (command == "render") return auhost::commandRender(arguments);
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
