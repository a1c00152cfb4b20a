#pragma once

#include <stdexcept>
#include <string>

namespace auhost {

// A unit that cannot be loaded or refuses a step a host needs, in one
// sentence that names the file.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace auhost
