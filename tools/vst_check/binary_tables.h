#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsthost::check {

struct ExportedSymbol {
    std::string name;
    std::uint64_t address = 0;  // ELF: symbol value; PE: function RVA
};

// The export table and the libraries a plug-in file needs, read from the
// file itself: ELF dynamic symbols and DT_NEEDED entries, or the PE export
// and import directories. Throws HostError on anything malformed.
struct BinaryTables {
    std::string format;  // "ELF64", "PE32", "PE32+"
    std::vector<ExportedSymbol> exports;
    std::vector<std::string> libraries;
};

BinaryTables readBinaryTables(const std::string& path);

}  // namespace vsthost::check
