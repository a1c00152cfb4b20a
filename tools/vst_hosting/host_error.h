#pragma once

#include <stdexcept>
#include <string>

namespace vsthost {

// A failure worth telling the user about in one sentence; main prints it
// and exits non-zero.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vsthost
