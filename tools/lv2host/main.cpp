// lv2host: an LV2 host of our own, to load, describe, render through and
// check LV2 plug-ins. The commands live in commands/, one per file, and
// register themselves.

#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    return tavelmorine::command_line::runProgram("lv2host", words, std::cout, std::cerr);
}
