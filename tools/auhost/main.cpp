// auhost: an Audio Unit host of our own for the Linux build of the
// component. The commands live in commands/, one per file, and register
// themselves.

#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    return tavelmorine::command_line::runProgram("auhost", words, std::cout, std::cerr);
}
