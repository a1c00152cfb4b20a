// exports: exactly VSTPluginMain and main, at one address; a DLL imports
// system DLLs only (a plug-in that needs a runtime DLL beside it fails to
// load in a user's host).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "binary_tables.h"
#include "check_case.h"

namespace vsthost::check {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// DLLs every Windows installation has.
bool isSystemLibrary(const std::string& name) {
    const std::string n = lower(name);
    return n == "kernel32.dll" || n == "msvcrt.dll" || n == "ucrtbase.dll" || n == "ntdll.dll" ||
           n.rfind("api-ms-win-crt-", 0) == 0 || n.rfind("api-ms-win-core-", 0) == 0;
}

CaseResult runExports(CheckContext& context) {
    const BinaryTables tables = readBinaryTables(context.pluginPath);
    std::string names;
    for (const ExportedSymbol& symbol : tables.exports) names += (names.empty() ? "" : ", ") + symbol.name;
    auto find = [&](const char* name) -> const ExportedSymbol* {
        for (const ExportedSymbol& symbol : tables.exports) {
            if (symbol.name == name) return &symbol;
        }
        return nullptr;
    };
    const ExportedSymbol* entry = find("VSTPluginMain");
    const ExportedSymbol* legacy = find("main");
    const bool exactlyTwo = tables.exports.size() == 2 && entry != nullptr && legacy != nullptr;
    const bool oneAddress = exactlyTwo && entry->address == legacy->address;
    const bool isPe = tables.format.rfind("PE", 0) == 0;
    std::string libraries;
    std::string foreign;
    for (const std::string& library : tables.libraries) {
        libraries += (libraries.empty() ? "" : ", ") + library;
        if (isPe && !isSystemLibrary(library)) foreign += (foreign.empty() ? "" : ", ") + library;
    }
    char figures[600];
    std::snprintf(figures, sizeof figures, "%s exports [%s]%s; imports [%s]%s%s", tables.format.c_str(), names.c_str(),
                  oneAddress ? " at one address" : (exactlyTwo ? " at DIFFERENT addresses" : ""), libraries.c_str(),
                  foreign.empty() ? "" : "; not system DLLs: ", foreign.c_str());
    return passIf(exactlyTwo && oneAddress && foreign.empty(), figures);
}

const CaseRegistration registration{CheckCase{
    "exports", "exactly VSTPluginMain and main, at one address; DLLs import system DLLs only", runExports}};

}  // namespace

}  // namespace vsthost::check
