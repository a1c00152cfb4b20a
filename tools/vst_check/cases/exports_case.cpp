// exports: the file exports exactly VSTPluginMain and main, at one address;
// a DLL imports system DLLs only (a plug-in that needs a runtime DLL beside
// it fails to load in a user's host). Loaded, both names are one function,
// and a host entering through the old name gets a working instance of its
// own each time.
#include <cstdio>
#include <string>

#include "binary_tables.h"
#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"
#include "usable_effect.h"

namespace vsthost::check {

namespace {

std::string joined(const std::string& list, const std::string& item) {
    return list.empty() ? item : list + ", " + item;
}

// Two instances made through main: separate parameters, each closes with 1.
std::string oldNameProblem(const std::shared_ptr<PluginLibrary>& library, VstPluginMainProc legacy) {
    auto first = std::make_unique<PluginInstance>(library, legacy, &checkerAudit());
    auto second = std::make_unique<PluginInstance>(library, legacy, &checkerAudit());
    if (&first->effect() == &second->effect()) return "main gave the same instance twice";
    first->setParameter(expected::kAsym.index, 0.9f);
    const float untouched = second->getParameter(expected::kAsym.index);
    const VstIntPtr firstClosed = first->close();
    const VstIntPtr secondClosed = second->close();
    if (untouched != expected::kAsym.defaultValue) {
        return "a parameter set in one instance made through main shows in the other (" + std::to_string(untouched) +
               ")";
    }
    if (firstClosed != 1 || secondClosed != 1) {
        return "instances made through main closed with " + std::to_string(firstClosed) + " and " +
               std::to_string(secondClosed);
    }
    return {};
}

CaseResult runExports(CheckContext& context) {
    const check_support::BinaryTables tables = check_support::readBinaryTables(context.pluginPath);
    std::string names;
    for (const check_support::ExportedSymbol& symbol : tables.exports) names = joined(names, symbol.name);
    auto find = [&](const char* name) -> const check_support::ExportedSymbol* {
        for (const check_support::ExportedSymbol& symbol : tables.exports) {
            if (symbol.name == name) return &symbol;
        }
        return nullptr;
    };
    const check_support::ExportedSymbol* entry = find("VSTPluginMain");
    const check_support::ExportedSymbol* legacy = find("main");
    const bool exactlyTwo = tables.exports.size() == 2 && entry != nullptr && legacy != nullptr;
    const bool oneAddress = exactlyTwo && entry->address == legacy->address;
    const bool isPe = tables.format.rfind("PE", 0) == 0;
    std::string libraries;
    std::string foreign;
    bool importsKernel = false;
    for (const std::string& library : tables.libraries) {
        libraries = joined(libraries, library);
        if (isPe && !check_support::isWindowsSystemLibrary(library)) foreign = joined(foreign, library);
        importsKernel = importsKernel || check_support::isKernel32(library);
    }
    // Every DLL imports KERNEL32: an empty list means the reader saw nothing.
    const bool importsRead = !isPe || importsKernel;

    // The loaded library: both names are one function that makes instances.
    void* loadedEntry = context.library->findExport("VSTPluginMain");
    void* loadedLegacy = context.library->findExport("main");
    const bool loadedOne = loadedEntry != nullptr && loadedEntry == loadedLegacy;
    // An effect that cannot be driven is usable-effect's failure; the
    // tables are still checked.
    const std::string unusable =
        loadedLegacy != nullptr ? unusableEffectProblem(reinterpret_cast<VstPluginMainProc>(loadedLegacy)) : "";
    const std::string problem = loadedLegacy == nullptr ? std::string("main is not found in the loaded library")
                                : unusable.empty()
                                    ? oldNameProblem(context.library, reinterpret_cast<VstPluginMainProc>(loadedLegacy))
                                    : std::string();

    char figures[800];
    std::snprintf(figures, sizeof figures, "%s exports [%s]%s; imports [%s]%s%s%s; loaded, %s; %s",
                  tables.format.c_str(), names.c_str(),
                  oneAddress ? " at one address" : (exactlyTwo ? " at DIFFERENT addresses" : ""), libraries.c_str(),
                  foreign.empty() ? "" : "; not system DLLs: ", foreign.c_str(),
                  importsRead ? "" : "; no KERNEL32 import read", loadedOne ? "one function" : "TWO FUNCTIONS",
                  !problem.empty()    ? problem.c_str()
                  : unusable.empty() ? "main makes independent instances"
                                     : "no instances tried (the effect is not usable)");
    return passIf(exactlyTwo && oneAddress && foreign.empty() && importsRead && loadedOne && problem.empty(), figures);
}

}  // namespace

const CheckCase kExportsCase{
    "exports",
    "exactly VSTPluginMain and main, one function; DLLs import system DLLs only; main makes independent instances",
    runExports, nullptr, false, true};

}  // namespace vsthost::check
