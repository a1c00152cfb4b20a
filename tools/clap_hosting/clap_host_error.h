#pragma once

#include <stdexcept>
#include <string>

namespace claphost {

// A failure worth telling the user about in one sentence.
class ClapHostError : public std::runtime_error {
public:
    explicit ClapHostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace claphost
