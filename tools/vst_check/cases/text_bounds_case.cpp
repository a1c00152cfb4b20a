// text-bounds: every text request into a buffer of exactly the interface's
// size (limit + NUL) followed by guard bytes: a NUL inside the buffer,
// nothing written past it, and the effect's own texts and answers. A
// request for a parameter that does not exist leaves the buffer as it was;
// a request without a buffer gets 0, not a crash.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "guarded_buffer.h"
#include "plugin_instance.h"
#include "vst2_text_limits.h"

namespace vsthost::check {

namespace {

struct Tally {
    std::size_t requests = 0;
    std::size_t faults = 0;
    std::string first;
    void fault(const std::string& what) {
        if (faults++ == 0) first = what;
    }
};

// One request into an exact-size buffer; mustWrite false: the buffer must
// stay untouched. Answers what the plug-in wrote.
std::string request(PluginInstance& effect, const VstTextRequest& text, VstInt32 index, bool mustWrite,
                    const std::string& context, Tally& tally, VstIntPtr* answer = nullptr) {
    const auto size = static_cast<std::size_t>(text.maxChars) + 1;
    TextBuffer buffer = textBuffer(size);
    const VstIntPtr answered = effect.dispatch(text.opcode, index, 0, buffer.data());
    if (answer != nullptr) *answer = answered;
    ++tally.requests;
    const std::string where = std::string(text.name) + " index " + std::to_string(index) + context + ": ";
    std::size_t firstUnchecked = 0;
    if (mustWrite) {
        const void* nul = std::memchr(buffer.data(), 0, size);
        if (nul == nullptr) {
            tally.fault(where + "no NUL within " + std::to_string(size) + " bytes");
            return textIn(buffer);
        }
        firstUnchecked = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data()) + 1;
    }
    const std::size_t written = buffer.firstWrittenFrom(firstUnchecked);
    if (written != TextBuffer::kNowhere) {
        tally.fault(where + (written >= size ? "wrote past the buffer at byte " : "wrote past the NUL at byte ") +
                    std::to_string(written) + " of " + std::to_string(size));
    }
    return mustWrite ? textIn(buffer) : std::string();
}

CaseResult runTextBounds(CheckContext& context) {
    PluginInstance effect(context.library, &checkerAudit());
    Tally tally;

    // The effect's texts and answers, as a new instance gives them.
    for (const expected::Text& expectedText : expected::kTexts) {
        const VstTextRequest* text = findTextRequest(expectedText.opcode);
        if (text == nullptr) {
            tally.fault("opcode " + std::to_string(expectedText.opcode) +
                        " is expected to write a text but writes none");
            continue;
        }
        VstIntPtr answer = 0;
        const std::string written = request(effect, *text, expectedText.index, true, "", tally, &answer);
        if (written != expectedText.text) {
            tally.fault(std::string(text->name) + " wrote \"" + written + "\", not \"" + expectedText.text + "\"");
        }
        if (answer != expectedText.answer) {
            tally.fault(std::string(text->name) + " answered " + std::to_string(answer) + ", not " +
                        std::to_string(expectedText.answer));
        }
    }

    // Every text request at index 0; the parameter's at every value a host
    // might set, in range or not.
    const float values[] = {0.0f,        0.25f, 0.5f,   0.7f,     0.9f,      1.0f,          1.5f,
                            -0.5f,       -0.0f, 1e-30f, 123.456f, -1234.5f,  99999.9f,      1234567.0f,
                            -9999999.0f, 1e30f, -1e30f, INFINITY, -INFINITY, std::nanf(""), std::ldexp(1.0f, -149)};
    for (float value : values) {
        effect.setParameter(expected::kAsym.index, value);
        char at[32];
        std::snprintf(at, sizeof at, " at %g", static_cast<double>(value));
        for (const VstTextRequest& text : kVstTextRequests) {
            // With no programs the indexed name may be written or not, but bounded.
            if (text.opcode == effGetProgramNameIndexed) continue;
            request(effect, text, 0, true, at, tally);
        }
    }
    effect.setParameter(expected::kAsym.index, expected::kAsym.defaultValue);

    // Parameters that do not exist: nothing written.
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        for (VstInt32 index : {expected::kNumParams, -1, 99}) {
            request(effect, *findTextRequest(opcode), index, false, "", tally);
        }
    }

    // Program names: a long one is cut to the limit when read back.
    char longName[] = "A program name of forty-one characters..";
    effect.dispatch(effSetProgramName, 0, 0, longName);
    request(effect, *findTextRequest(effGetProgramName), 0, true, " after a long name", tally);
    for (VstInt32 index : {0, 1, 5}) {
        const VstTextRequest& indexed = *findTextRequest(effGetProgramNameIndexed);
        TextBuffer probe = textBuffer(static_cast<std::size_t>(indexed.maxChars) + 1);
        const VstIntPtr answer = effect.dispatch(effGetProgramNameIndexed, index, 0, probe.data());
        request(effect, indexed, index, answer != 0, "", tally);
    }

    // No buffer at all: answered 0.
    std::size_t nullRequests = 0;
    for (const VstTextRequest& text : kVstTextRequests) {
        ++nullRequests;
        const VstIntPtr answer = effect.dispatch(text.opcode, 0, 0, nullptr);
        if (answer != 0) tally.fault(std::string(text.name) + " without a buffer answered " + std::to_string(answer));
    }
    ++nullRequests;
    if (effect.dispatch(effSetProgramName, 0, 0, nullptr) != 0)
        tally.fault("effSetProgramName without a text answered");

    const std::string figures = figuresText(tally.requests, " requests into exact-size buffers with ", kGuardBytes,
                                            " guard bytes, ", nullRequests, " without a buffer: ", tally.faults,
                                            " faults", check_support::firstNote(tally.first));
    return passIf(tally.faults == 0 && tally.requests > 0, figures);
}

}  // namespace

const CheckCase kTextBoundsCase{
    "text-bounds", "every text request into a buffer of the documented size: NUL-ended, nothing past it, as expected",
    runTextBounds};

}  // namespace vsthost::check
