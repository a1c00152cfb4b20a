#pragma once

#include <stdexcept>
#include <string>

namespace lv2host {

// A failure worth telling the user about in one sentence.
class Lv2HostError : public std::runtime_error {
public:
    explicit Lv2HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lv2host
