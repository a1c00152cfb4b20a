// exports: the component file exports its entry and nothing else. The ELF
// build's dynamic symbols are read from the file; of the Mach-O image our
// loader answers only whether a name is exported, so there the entry is
// looked up and the full list is not read.
#include <cstdio>
#include <string>

#include "binary_tables.h"
#include "cases.h"
#include "effect_expectations.h"
#include "macho_loader.h"

namespace auhost::check {

namespace {

CaseResult runExports(CheckContext& context) {
    if (context.machO) {
        char reason[512];
        MachOImage* image = machoOpen(context.componentPath.c_str(), reason, sizeof reason);
        if (image == nullptr) return passIf(false, reason);
        const bool entry = machoSymbol(image, expected::kEntryName) != nullptr;
        machoClose(image);
        return passIf(entry, std::string("Mach-O: ") + expected::kEntryName + (entry ? " exported" : " NOT exported") +
                                 "; the complete export list is not applicable here (the loader looks names up "
                                 "one by one)");
    }
    const check_support::BinaryTables tables = check_support::readBinaryTables(context.componentPath);
    std::string others;
    bool entry = false;
    int defined = 0;
    for (const check_support::ExportedSymbol& symbol : tables.exports) {
        if (symbol.address == 0) continue;  // imports
        ++defined;
        if (symbol.name == expected::kEntryName)
            entry = true;
        else
            others += (others.empty() ? "" : ", ") + symbol.name;
    }
    char figures[400];
    std::snprintf(figures, sizeof figures, "%s: %d defined exports, %s %s%s%s", tables.format.c_str(), defined,
                  expected::kEntryName, entry ? "present" : "MISSING", others.empty() ? "" : "; others: ",
                  others.substr(0, 200).c_str());
    return passIf(entry && others.empty(), figures);
}

}  // namespace

const CheckCase kExportsCase{"exports", "the entry is exported, and nothing else", runExports};

}  // namespace auhost::check
