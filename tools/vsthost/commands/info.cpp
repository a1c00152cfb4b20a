// vsthost info: what a plug-in tells a host about itself, in plain words.

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "command_registry.h"
#include "plugin_instance.h"

namespace vsthost {

namespace {

// The capability texts hosts ask plug-ins about through effCanDo.
constexpr const char* kCapabilityTexts[] = {
    "sendVstEvents",   "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "offline",         "midiProgramNames", "bypass",           "plugAsChannelInsert", "plugAsSend",
    "mixDryWet",       "noRealTime",       "multipass",        "metapass",            "1in1out",
    "1in2out",         "2in1out",          "2in2out",          "2in4out",             "4in2out",
    "4in4out",         "4in8out",          "8in4out",          "8in8out",             "x2in2out",
};

// Limits the listing for plug-ins with very many parameters; printParameters then says how many
// were left out.
constexpr VstInt32 kMostParametersShown = 256;
// Limits only the bytes shown in hex. The chunk's full size is still printed beside them.
constexpr std::size_t kMostChunkBytesShown = 16;

struct FlagMeaning {
    VstInt32 flag;
    const char* meaning;
};
// flagsInWords prints the meanings in this order and reports each set bit that has no entry here
// as an "other" bit, so adding a line here is enough to name a further flag.
constexpr FlagMeaning kFlagMeanings[] = {
    {effFlagsHasEditor, "has an editor window"},
    {effFlagsCanReplacing, "32-bit processing (processReplacing)"},
    {effFlagsCanDoubleReplacing, "64-bit processing (processDoubleReplacing)"},
    {effFlagsProgramChunks, "saves its state as a chunk"},
    {effFlagsIsSynth, "is an instrument"},
    {effFlagsNoSoundInStop, "silent when the transport stops"},
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads the code as four characters, highest byte first, and escapes bytes outside printable ASCII
// so they cannot upset the terminal. For example, 0x41420143 gives AB\x01C.
std::string fourCharacters(VstInt32 code) {
    std::string text;
    // Made unsigned so that the shifts work on plain bits, also for a negative code.
    const auto bits = static_cast<std::uint32_t>(code);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((bits >> shift) & 0xFF);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // An escape takes four characters and the terminating null, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

std::string categoryInWords(VstIntPtr category) {
    switch (category) {
        case kPlugCategUnknown: return "not given (0)";
        case kPlugCategEffect: return "effect (1)";
        case kPlugCategSynth: return "instrument (2)";
        default: return "category " + std::to_string(category);
    }
}

// Versions from 1000 up carry the major number in the thousands and the minor in the hundreds:
// 2400 gives 2400 / 1000 = 2 and 400 / 100 = 4, printed as "2.4 (2400)". Smaller positive answers,
// such as 2, are printed as they are.
std::string vstVersionInWords(VstIntPtr version) {
    if (version <= 0) return "before 2.0 (answers " + std::to_string(version) + ")";
    if (version < 1000) return std::to_string(version);
    return std::to_string(version / 1000) + "." + std::to_string((version % 1000) / 100) + " (" +
           std::to_string(version) + ")";
}

std::string flagsInWords(VstInt32 flags) {
    std::string words;
    VstInt32 known = 0;
    for (const FlagMeaning& meaning : kFlagMeanings) {
        // Collected before the test below, so known ends up holding every listed flag, set or not,
        // and the remainder holds only unlisted bits.
        known |= meaning.flag;
        if ((flags & meaning.flag) == 0) continue;
        words += words.empty() ? "" : "; ";
        words += meaning.meaning;
    }
    // Absence is spelled out for the editor alone. It also means that words is never empty from
    // here on, which lets the "other bits" text start with its separator.
    if ((flags & effFlagsHasEditor) == 0) words += words.empty() ? "no editor window" : "; no editor window";
    if ((flags & ~known) != 0) {
        char other[48];
        std::snprintf(other, sizeof other, "; other bits 0x%08" PRIX32, static_cast<std::uint32_t>(flags & ~known));
        words += other;
    }
    return words;
}

// Writes at most the first 16 bytes as hex pairs with spaces between them. A 20-byte chunk gives
// 16 pairs and then " ..."; an empty one gives an empty string.
std::string hexBytes(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < kMostChunkBytesShown; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
        text += (i ? " " : "") + std::string(byte);
    }
    if (bytes.size() > kMostChunkBytesShown) text += " ...";
    return text;
}

// Labels are padded to 16 columns so that the values line up. Labels that start with two spaces
// appear as sub-entries.
void printField(const char* label, const std::string& value) { std::printf("%-16s%s\n", label, value.c_str()); }

void printCapabilities(PluginInstance& instance) {
    std::string yes, no, cannotTell;
    for (const char* text : kCapabilityTexts) {
        // The dispatcher takes a non-const pointer for all its calls, hence the cast. A positive
        // answer counts as yes, a negative one as no, and zero as cannot tell.
        const VstIntPtr answer = instance.dispatch(effCanDo, 0, 0, const_cast<char*>(text));
        std::string& list = answer > 0 ? yes : answer < 0 ? no : cannotTell;
        list += (list.empty() ? "" : ", ") + std::string(text);
    }
    std::printf("Capabilities    (effCanDo answers to the texts hosts ask)\n");
    printField("  yes", yes.empty() ? "(none)" : yes);
    printField("  no", no.empty() ? "(none)" : no);
    printField("  cannot tell", cannotTell.empty() ? "(none)" : cannotTell);
}

void printParameters(PluginInstance& instance) {
    const VstInt32 count = instance.effect().numParams;
    printField("Parameters", std::to_string(count));
    for (VstInt32 index = 0; index < count && index < kMostParametersShown; ++index) {
        const bool automatable = instance.dispatch(effCanBeAutomated, index) != 0;
        // Nine significant digits are enough to tell any two floats apart, so the printed value
        // identifies the exact one the plug-in returned.
        std::printf("  %-3d name %-10s label %-10s display %-10s value %.9g%s\n", static_cast<int>(index),
                    quoted(instance.parameterName(index)).c_str(), quoted(instance.parameterLabel(index)).c_str(),
                    quoted(instance.parameterDisplay(index)).c_str(), static_cast<double>(instance.getParameter(index)),
                    automatable ? ", automatable" : ", not automatable");
    }
    if (count > kMostParametersShown) std::printf("  ... and %d more\n", static_cast<int>(count - kMostParametersShown));
}

void printChunk(PluginInstance& instance) {
    // Plug-ins without the chunk flag are not asked for a chunk at all.
    if ((instance.effect().flags & effFlagsProgramChunks) == 0) {
        printField("State chunk", "none: the host saves the parameter values");
        return;
    }
    // The argument selects the scope: false asks for the whole bank, true for the current program.
    // Both sizes are printed, but only the bank's bytes.
    const std::vector<unsigned char> bank = instance.getChunk(false);
    const std::vector<unsigned char> program = instance.getChunk(true);
    printField("State chunk", std::to_string(bank.size()) + " bytes (bank), " + std::to_string(program.size()) +
                                  " bytes (program); now " + hexBytes(bank));
}

int runInfo(const tavelmorine::command_line::Invocation& invocation) {
    const auto parsed = tavelmorine::command_line::parseArguments(invocation.arguments, {});
    tavelmorine::command_line::requirePaths(parsed, {"PLUGIN"});
    auto library = std::make_shared<PluginLibrary>(parsed.paths[0]);
    // Declared after library, so it is destroyed first, while the library is still loaded.
    PluginInstance instance(library);
    const AEffect& effect = instance.effect();

    printField("Plug-in file", library->path() + " (entry point " + library->entryName() + ")");
    printField("Name", quoted(instance.effectName()));
    printField("Vendor", quoted(instance.vendorString()));
    printField("Product", quoted(instance.productString()));
    printField("Vendor version", std::to_string(instance.dispatch(effGetVendorVersion)));
    printField("Effect version", std::to_string(effect.version));
    printField("Category", categoryInWords(instance.dispatch(effGetPlugCategory)));
    // Even with four escaped characters the text needs 31 characters and a null, so it fits in 48.
    char uniqueId[48];
    std::snprintf(uniqueId, sizeof uniqueId, "'%s' (0x%08" PRIX32 ")", fourCharacters(effect.uniqueID).c_str(),
                  static_cast<std::uint32_t>(effect.uniqueID));
    printField("Unique ID", uniqueId);
    printField("VST version", vstVersionInWords(instance.dispatch(effGetVstVersion)));
    printField("Audio", std::to_string(effect.numInputs) + " inputs, " + std::to_string(effect.numOutputs) +
                            " outputs, latency " + std::to_string(effect.initialDelay) + " samples");
    const VstIntPtr tail = instance.dispatch(effGetTailSize);
    printField("Tail", std::to_string(tail) + " samples" + (tail == 0 ? " (0: the host's default)" : ""));
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%08" PRIX32, static_cast<std::uint32_t>(effect.flags));
    printField("Flags", std::string(flags) + ": " + flagsInWords(effect.flags));
    // The 64 extra bytes leave room for a plug-in that writes a name longer than the interface
    // allows. Zeroing the buffer keeps the text terminated when the plug-in writes nothing.
    char programName[kVstMaxProgNameLen + 1 + 64] = {};
    instance.dispatch(effGetProgramName, 0, 0, programName);
    // Cuts an overlong name back to the interface's limit before it is printed.
    programName[kVstMaxProgNameLen] = '\0';
    printField("Programs", std::to_string(effect.numPrograms) + ", current program name " + quoted(programName));
    printParameters(instance);
    printCapabilities(instance);
    printChunk(instance);
    return 0;
}

const tavelmorine::command_line::CommandRegistration kInfo{{
    "info",
    "PLUGIN",
    "Prints what the plug-in tells a host: name, vendor, product, versions, category, unique ID, channels, "
    "flags, parameters, capabilities, tail and state chunk.",
    &runInfo,
}};

}  // namespace

}  // namespace vsthost
