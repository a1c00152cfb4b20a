#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace check_support {

// A file that is not a binary of a known kind, or whose tables run past its end.
class BinaryTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ExportedSymbol {
    std::string name;
    std::uint64_t address = 0;  // ELF: symbol value; PE: function RVA
};

// The export table and the libraries a plug-in file needs, read from the
// file itself: ELF dynamic symbols and DT_NEEDED entries, or the PE export
// and import directories. Throws BinaryTableError on anything malformed.
struct BinaryTables {
    std::string format;  // "ELF64", "PE32", "PE32+"
    std::vector<ExportedSymbol> exports;
    std::vector<std::string> libraries;
};

BinaryTables readBinaryTables(const std::string& path);

// A DLL every Windows installation has (any case), so a file that imports
// only these loads in a user's host as it is.
bool isWindowsSystemLibrary(const std::string& name);
bool isKernel32(const std::string& name);

}  // namespace check_support
