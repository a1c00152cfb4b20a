#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavelmorine::test {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Single quotes for the shell, so paths pass through untouched.
inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

inline CommandResult runCommand(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) line += shellQuote(argument) + " ";
    line += "2>&1";
    CommandResult result;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A Windows program's view of a Linux path (Wine maps / to drive Z:).
inline std::string winePath(const std::filesystem::path& path) {
    return "Z:" + std::filesystem::absolute(path).string();
}

}  // namespace tavelmorine::test
