// parameter: a new instance holds the default; any value set through
// setParameter reads back bit for bit, outside the range too, but a NaN,
// which keeps the value before it; indices beyond the parameters change
// nothing and read 0.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

bool sameFloatBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

CaseResult runParameter(CheckContext& context) {
    constexpr VstInt32 kIndex = expected::kAsym.index;
    Findings findings;
    PluginInstance instance(context.library, &checkerAudit());
    const float initial = instance.getParameter(kIndex);
    findings.expectThat(initial == expected::kAsym.defaultValue,
                        [&] { return "a new instance holds " + std::to_string(initial); });

    std::vector<float> values = {0.0f, std::ldexp(1.0f, -24), 0.25f, 0.5f, 1.0f - std::ldexp(1.0f, -24), 1.0f};
    std::mt19937 random(31337);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i) values.push_back(unit(random));
    // setParameter stores what it is given: values a chunk would clamp too.
    for (float outside : {1.5f, -0.5f, 1e30f, std::ldexp(1.0f, -149)}) values.push_back(outside);
    std::size_t inexact = 0;
    for (const float value : values) {
        instance.setParameter(kIndex, value);
        const float read = instance.getParameter(kIndex);
        inexact +=
            findings.expectThat(sameFloatBits(read, value),
                                [&] { return "set " + std::to_string(value) + ", read " + std::to_string(read); })
                ? 0
                : 1;
    }

    // A NaN holds no setting: the value before it stays.
    for (const std::uint32_t nanBits : {0x7FC00000u, 0xFFC00001u, 0x7F800001u}) {
        instance.setParameter(kIndex, 0.3f);
        instance.setParameter(kIndex, std::bit_cast<float>(nanBits));
        const float read = instance.getParameter(kIndex);
        findings.expectThat(sameFloatBits(read, 0.3f), [&] {
            return "after 0.3, a NaN (bits " + std::to_string(nanBits) + ") set the parameter to " + std::to_string(read);
        });
    }

    // Indices beyond the parameters: writes ignored, reads 0.
    instance.setParameter(kIndex, 1.5f);
    for (VstInt32 other : {expected::kNumParams, -1, 99}) instance.setParameter(other, 0.9f);
    findings.expect(instance.getParameter(kIndex) == 1.5f, "a write to another index changed the parameter");
    for (VstInt32 other : {expected::kNumParams, -7, 99}) {
        const float read = instance.getParameter(other);
        findings.expectThat(read == 0.0f,
                            [&] { return "index " + std::to_string(other) + " reads " + std::to_string(read); });
    }
    return findings.result(std::to_string(values.size()) + " values set and read back, " + std::to_string(inexact) +
                           " inexact; 3 NaNs set after 0.3");
}

}  // namespace

const CheckCase kParameterCase{
    "parameter", "the default; set values read back bit for bit, unclamped; other indices ignored and read 0",
    runParameter};

}  // namespace vsthost::check
