#pragma once

#include <string>
#include <utility>

namespace macho {

// Why the loader will not take a file: thrown where the fault is found and
// caught at the loader's entry points, which report the reason.
class Refusal {
public:
    explicit Refusal(std::string reason) : reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

[[noreturn]] inline void refuse(std::string reason) { throw Refusal(std::move(reason)); }

}  // namespace macho
