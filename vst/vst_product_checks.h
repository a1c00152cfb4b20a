// The effect's code against the product description: a description this
// code cannot serve stops the build here instead of misleading a host.
#pragma once

#include <cstddef>
#include <string>

#include "effect_info.h"
#include "vst2_abi.h"
#include "vst2_text_limits.h"

namespace tavelmorine::info::checks {

// Hosts receive every text whole: each fits the buffer its opcode promises.
static_assert(sizeof kEffectName - 1 <= std::size_t(textLimit(effGetEffectName)));
static_assert(sizeof kVendorName - 1 <= std::size_t(textLimit(effGetVendorString)));
static_assert(sizeof kProductName - 1 <= std::size_t(textLimit(effGetProductString)));
static_assert(sizeof vst::kDefaultProgramName - 1 <= std::size_t(textLimit(effGetProgramName)));

constexpr bool parameterTextsFit() {
    for (const ParameterInfo& parameter : kParameters) {
        if (std::char_traits<char>::length(parameter.name) > std::size_t(textLimit(effGetParamName))) return false;
        if (std::char_traits<char>::length(parameter.label) > std::size_t(textLimit(effGetParamLabel))) return false;
    }
    return true;
}
static_assert(parameterTextsFit());

// The effect processes stereo through the stereo block processor and keeps
// one value, Asym, which is the whole of its chunk.
static_assert(vst::kNumInputs == 2 && vst::kNumOutputs == 2, "the stereo block processor drives two channels");
static_assert(kParameterCount == 1 && kParameterAsym == 0, "the effect stores Asym and nothing else");
static_assert(kChunkSize == sizeof(float), "the chunk holds Asym as one float");

}  // namespace tavelmorine::info::checks
