// can-do-table: effCanDo answers 1 to exactly the effect's capabilities and
// -1 to everything else: near misses of each (any one letter's case
// changed, all lower case, every proper prefix, a blank before or after, one
// letter more or fewer),
// texts other effects answer yes to, the empty text and no text at all.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

// The left side is a std::string, so this compares characters, not pointers, and case and length
// must match exactly.
bool isCapability(const std::string& text) {
    return std::any_of(std::begin(expected::kCapabilities), std::end(expected::kCapabilities),
                       [&](const char* capability) { return text == capability; });
}

// The ctype functions are undefined for negative values other than EOF, hence the unsigned char.
// Anything but a letter comes back unchanged.
char otherCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

// The capability must not be empty, or substr(1) throws. For example, "2in2out" gives 16 texts: 5
// with one letter flipped, 1 in lower case, 6 prefixes, 1 without its first character and 3 with a
// character added.
std::vector<std::string> nearMisses(const std::string& capability) {
    std::vector<std::string> misses;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        std::string flipped = capability;
        flipped[i] = otherCase(flipped[i]);
        // A digit has no other case, so its "flip" is the capability itself and is no miss.
        if (flipped != capability) misses.push_back(flipped);
    }
    std::string lower = capability;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    misses.push_back(lower);
    // Starts at length 1; the empty text is asked once by the caller.
    for (std::size_t length = 1; length < capability.size(); ++length) misses.push_back(capability.substr(0, length));
    misses.push_back(capability.substr(1));
    misses.push_back(capability + " ");
    misses.push_back(" " + capability);
    misses.push_back(capability + "x");
    return misses;
}

CaseResult runCanDo(CheckContext& context) {
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    // Takes the text by value because the dispatcher's pointer is not const: data() then points
    // into a writable, NUL-terminated copy.
    auto ask = [&](std::string text, VstIntPtr expectedAnswer) {
        const VstIntPtr answer = instance.dispatch(effCanDo, 0, 0, text.data());
        findings.expectThat(answer == expectedAnswer, [&] {
            return "\"" + text + "\" answered " + std::to_string(answer) + ", not " + std::to_string(expectedAnswer);
        });
    };
    std::size_t misses = 0;
    for (const char* capability : expected::kCapabilities) {
        ask(capability, 1);
        for (const std::string& miss : nearMisses(capability)) {
            // A variant can itself be a capability: "2in2out" in lower case is unchanged. Asking
            // it for -1 would fail a correct effect.
            if (isCapability(miss)) continue;
            ask(miss, -1);
            ++misses;
        }
    }
    for (const char* other : {"", "receiveVstMidiEvent", "bypass", "sendVstEvents", "offline", "noRealTime"}) {
        if (!isCapability(other)) ask(other, -1);
    }
    // Sent directly, since ask takes a std::string, which cannot stand for a null pointer.
    const VstIntPtr noText = instance.dispatch(effCanDo, 0, 0, nullptr);
    findings.expectThat(noText == -1, [&] { return "no text answered " + std::to_string(noText); });
    // The near misses count requests, repeated spellings included, but not the fixed texts or the
    // null request.
    return findings.result(std::to_string(std::size(expected::kCapabilities)) + " capabilities, " +
                           std::to_string(misses) + " near misses");
}

}  // namespace

const CheckCase kCanDoCase{"can-do-table", "the effect's capabilities answer 1; near misses and others -1", runCanDo};

}  // namespace vsthost::check
