#pragma once

#include <cstddef>

#include "clap_extensions_abi.h"

namespace tavelmorine::clap {

// Hosts may move fewer bytes per call than asked: these loop until all are
// through. False when the stream reports an error (-1), ends early (0 on a
// read, no progress on a write) or has no function.
bool writeAll(const clap_ostream_t& stream, const unsigned char* bytes, std::size_t count) noexcept;
bool readExactly(const clap_istream_t& stream, unsigned char* bytes, std::size_t count) noexcept;

}  // namespace tavelmorine::clap
