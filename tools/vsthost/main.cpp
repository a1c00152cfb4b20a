// vsthost: loads VST 2.4 plug-ins and runs them. The commands live in
// commands/, one per file, and register themselves.

#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"

namespace {

// The name the user runs, so messages and help spell it back.
#if defined(_WIN64)
constexpr const char* kProgram = "vsthost64";
#elif defined(_WIN32)
constexpr const char* kProgram = "vsthost32";
#else
constexpr const char* kProgram = "vsthost";
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    return tavelmorine::command_line::runProgram(kProgram, words, std::cout, std::cerr);
}
