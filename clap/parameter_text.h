#pragma once

#include <cstdint>

namespace tavelmorine::clap {

// Asym shown with three decimals ("0.500"), as a NUL-terminated text within
// capacity bytes. False, with nothing promised about the buffer beyond a
// NUL at its start, when the text does not fit or there is no buffer.
bool formatAsym(double value, char* text, std::uint32_t capacity) noexcept;

// A finite decimal number, blanks around it allowed, nothing else; the
// same in every locale. False for anything else.
bool parseAsym(const char* text, double& value) noexcept;

}  // namespace tavelmorine::clap
