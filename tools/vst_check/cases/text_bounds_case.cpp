// text-bounds: every text request into a buffer of exactly the interface's
// size (limit + NUL) followed by guard bytes; a NUL inside the buffer and
// nothing written past it. Requests for a parameter that does not exist
// leave the buffer as it was.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audited_effect.h"
#include "check_case.h"

namespace vsthost::check {

namespace {

constexpr unsigned char kUnwritten = 0x5A;
constexpr std::size_t kGuardBytes = 32;

struct TextRequest {
    const char* name;
    VstInt32 opcode;
    VstInt32 index;
    std::size_t limit;   // characters; the buffer holds limit + 1
    bool mustWrite;      // false: the buffer must stay untouched
};

struct Tally {
    std::size_t requests = 0;
    std::size_t faults = 0;
    std::string first;
};

void check(AuditedEffect& effect, const TextRequest& request, const std::string& context, Tally& tally) {
    std::vector<unsigned char> buffer(request.limit + 1 + kGuardBytes, kUnwritten);
    effect.dispatch(request.opcode, request.index, 0, buffer.data());
    ++tally.requests;
    std::string fault;
    const std::size_t size = request.limit + 1;
    const void* nul = std::memchr(buffer.data(), 0, size);
    std::size_t firstUnchecked = 0;
    if (request.mustWrite) {
        if (nul == nullptr) {
            fault = "no NUL within " + std::to_string(size) + " bytes";
        } else {
            firstUnchecked = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - buffer.data()) + 1;
        }
    }
    if (fault.empty()) {
        for (std::size_t i = firstUnchecked; i < buffer.size(); ++i) {
            if (buffer[i] != kUnwritten) {
                fault = (i >= size ? "wrote past the buffer at byte " : "wrote past the NUL at byte ") +
                        std::to_string(i) + " of " + std::to_string(size);
                break;
            }
        }
    }
    if (!fault.empty()) {
        ++tally.faults;
        if (tally.first.empty()) tally.first = std::string(request.name) + context + ": " + fault;
    }
}

CaseResult runTextBounds(CheckContext& context) {
    AuditedEffect effect(*context.library);
    Tally tally;
    const TextRequest identity[] = {
        {"effGetEffectName", effGetEffectName, 0, kVstMaxEffectNameLen, true},
        {"effGetVendorString", effGetVendorString, 0, kVstMaxVendorStrLen, true},
        {"effGetProductString", effGetProductString, 0, kVstMaxProductStrLen, true},
        {"effGetProgramName", effGetProgramName, 0, kVstMaxProgNameLen, true},
        {"effGetParamName", effGetParamName, 0, kVstMaxParamStrLen, true},
        {"effGetParamLabel", effGetParamLabel, 0, kVstMaxParamStrLen, true},
        {"effGetParamDisplay", effGetParamDisplay, 0, kVstMaxParamStrLen, true},
        {"effGetParamName", effGetParamName, 1, kVstMaxParamStrLen, false},
        {"effGetParamLabel", effGetParamLabel, 1, kVstMaxParamStrLen, false},
        {"effGetParamDisplay", effGetParamDisplay, 1, kVstMaxParamStrLen, false},
        {"effGetParamDisplay", effGetParamDisplay, -1, kVstMaxParamStrLen, false},
    };
    for (const TextRequest& request : identity) check(effect, request, "", tally);

    // The display of every kind of value a host can set, in range or not.
    const float values[] = {0.0f,    0.25f,   0.5f,     0.7f,       0.9f,        1.0f,    1.5f,
                            -0.5f,   -0.0f,   1e-30f,   123.456f,   -1234.5f,    99999.9f, 1234567.0f,
                            -9999999.0f, 1e30f, -1e30f, INFINITY,   -INFINITY,   std::nanf(""),
                            std::ldexp(1.0f, -149)};
    const TextRequest display{"effGetParamDisplay", effGetParamDisplay, 0, kVstMaxParamStrLen, true};
    for (float value : values) {
        effect.setParameter(0, value);
        char text[32];
        std::snprintf(text, sizeof text, " at %g", static_cast<double>(value));
        check(effect, display, text, tally);
    }
    effect.setParameter(0, 0.5f);

    // Program names: a long one is cut to the limit when read back.
    char longName[] = "A program name of forty-one characters..";
    effect.dispatch(effSetProgramName, 0, 0, longName);
    check(effect, TextRequest{"effGetProgramName", effGetProgramName, 0, kVstMaxProgNameLen, true}, " after a long name",
          tally);
    for (VstInt32 index : {0, 1, 5}) {
        // Zero programs: the indexed name may be written or not, but bounded.
        std::vector<unsigned char> buffer(kVstMaxProgNameLen + 1 + kGuardBytes, kUnwritten);
        const VstIntPtr answer = effect.dispatch(effGetProgramNameIndexed, index, 0, buffer.data());
        check(effect, TextRequest{"effGetProgramNameIndexed", effGetProgramNameIndexed, index, kVstMaxProgNameLen,
                                  answer != 0},
              " index " + std::to_string(index), tally);
    }
    char figures[400];
    std::snprintf(figures, sizeof figures, "%zu requests into exact-size buffers with %zu guard bytes: %zu faults%s%s",
                  tally.requests, kGuardBytes, tally.faults, tally.first.empty() ? "" : "; first: ", tally.first.c_str());
    return passIf(tally.faults == 0 && tally.requests > 0, figures);
}

const CaseRegistration registration{CheckCase{
    "text-bounds", "every text request into a buffer of the documented size: NUL-ended, nothing past the NUL",
    runTextBounds}};

}  // namespace

}  // namespace vsthost::check
