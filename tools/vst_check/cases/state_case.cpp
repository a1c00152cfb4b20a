// state: the parameter round-trips bit-exactly through bank and program
// chunks restored into other instances; the chunk's bytes are the layout's;
// restoring clamps, keeps the parameter for NaN, short and missing chunks,
// reads only the first bytes of a longer one; odd sizes and payloads leave
// the parameter in range; every save is a block of its own that stays
// readable until the next; fixed chunk bytes give the same parameter on
// every build; a restore sets the parameter and nothing else.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

constexpr VstInt32 kIndex = expected::kAsym.index;
constexpr float kMinimum = expected::kAsym.minimum;
constexpr float kMaximum = expected::kAsym.maximum;

bool sameFloatBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool inRange(float value) { return value >= kMinimum && value <= kMaximum; }
std::string number(float value) { return std::to_string(value); }

VstIntPtr restore(PluginInstance& effect, const std::vector<unsigned char>& chunk, bool isPreset) {
    return effect.dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                           chunk.empty() ? nullptr : const_cast<unsigned char*>(chunk.data()));
}

std::vector<unsigned char> bytesAt(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// Bit-exact round trips of many values, bank and program, into fresh
// instances for the fixed values and one reused instance for the rest; each
// target is set elsewhere first, so a restore that does nothing shows.
std::size_t roundTripMisses(const std::shared_ptr<PluginLibrary>& library, std::size_t& values) {
    std::vector<float> list = {0.0f, std::ldexp(1.0f, -24), 0.25f, 0.5f, 1.0f - std::ldexp(1.0f, -24), 1.0f};
    std::mt19937 random(31337);
    std::uniform_real_distribution<float> unit(kMinimum, kMaximum);
    for (int i = 0; i < 10000; ++i) list.push_back(unit(random));
    values = list.size();
    std::size_t misses = 0;
    PluginInstance saver(library, &checkerAudit());
    PluginInstance reused(library, &checkerAudit());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const float value = list[i];
        saver.setParameter(kIndex, value);
        for (bool isPreset : {false, true}) {
            const auto chunk = saver.getChunk(isPreset);
            std::unique_ptr<PluginInstance> fresh;
            if (i < 6) fresh = std::make_unique<PluginInstance>(library, &checkerAudit());
            PluginInstance& target = fresh ? *fresh : reused;
            target.setParameter(kIndex, value == 0.5f ? 0.25f : 0.5f);
            restore(target, chunk, isPreset);
            misses += sameFloatBits(target.getParameter(kIndex), value) ? 0 : 1;
        }
    }
    return misses;
}

// The rules one by one on one instance.
void checkRestoreRules(const std::shared_ptr<PluginLibrary>& library, Findings& findings) {
    PluginInstance instance(library, &checkerAudit());

    // A value outside the range is saved as it is and clamped on restore.
    instance.setParameter(kIndex, 1.5f);
    void* data = nullptr;
    const VstIntPtr size = instance.dispatch(effGetChunk, 0, 0, &data);
    findings.expectThat(size == static_cast<VstIntPtr>(expected::kChunkBytes) && data != nullptr,
                        [&] { return "a save answered " + std::to_string(size) + " bytes"; });
    if (size == static_cast<VstIntPtr>(expected::kChunkBytes) && data != nullptr) {
        const auto saved = bytesAt(data, expected::kChunkBytes);
        findings.expect(saved == expected::chunkFor(1.5f), "the saved bytes are not the layout's for 1.5");
        findings.expect(restore(instance, saved, false) == 0, "a restore answered other than 0");
        findings.expectThat(instance.getParameter(kIndex) == kMaximum,
                            [&] { return "1.5 restored as " + number(instance.getParameter(kIndex)); });
    }

    const struct {
        float stored;
        float restored;
    } clamps[] = {{-0.25f, kMinimum},   {2.0f, kMaximum},     {0.3f, 0.3f},
                  {kMinimum, kMinimum}, {kMaximum, kMaximum}, {-0.0f, -0.0f}};
    for (const auto& c : clamps) {
        instance.setParameter(kIndex, 0.5f);
        findings.expect(restore(instance, expected::chunkFor(c.stored), c.stored > 0.5f) == 0,
                        "a restore answered other than 0");
        const float restored = instance.getParameter(kIndex);
        findings.expectThat(sameFloatBits(restored, c.restored),
                            [&] { return number(c.stored) + " restored as " + number(restored); });
    }

    // A longer chunk: the first bytes count.
    std::vector<unsigned char> longer = expected::chunkFor(0.75f);
    longer.resize(16, 0xFF);
    findings.expect(restore(instance, longer, false) == 0, "a longer chunk answered other than 0");
    findings.expect(instance.getParameter(kIndex) == 0.75f, "a longer chunk was not read from its first bytes");

    // NaN holds no setting and leaves the parameter; infinities clamp.
    const std::vector<unsigned char> negativeNan = {0x01, 0x00, 0xC0, 0xFF};
    findings.expect(restore(instance, expected::chunkFor(std::numeric_limits<float>::quiet_NaN()), false) == 0,
                    "a NaN chunk answered other than 0");
    findings.expect(instance.getParameter(kIndex) == 0.75f, "a NaN chunk changed the parameter");
    findings.expect(restore(instance, negativeNan, true) == 0, "a negative NaN chunk answered other than 0");
    findings.expect(instance.getParameter(kIndex) == 0.75f, "a negative NaN program chunk changed the parameter");
    restore(instance, expected::chunkFor(std::numeric_limits<float>::infinity()), false);
    findings.expect(instance.getParameter(kIndex) == kMaximum, "+inf was not clamped to the maximum");
    restore(instance, expected::chunkFor(-std::numeric_limits<float>::infinity()), false);
    findings.expect(instance.getParameter(kIndex) == kMinimum, "-inf was not clamped to the minimum");
    restore(instance, longer, false);

    // A shorter chunk, or none, holds no value: refused, the parameter kept.
    unsigned char three[3] = {0x00, 0x00, 0x80};
    for (VstIntPtr shortSize : {VstIntPtr{3}, VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{-100}}) {
        const VstIntPtr answer = instance.dispatch(effSetChunk, 0, shortSize, three);
        findings.expectThat(answer == 0 && instance.getParameter(kIndex) == 0.75f,
                            [&] { return "a chunk of size " + std::to_string(shortSize) + " was taken"; });
    }
    for (VstInt32 isPreset : {0, 1}) {
        const VstIntPtr answer = instance.dispatch(effSetChunk, isPreset, isPreset ? 16 : 4, nullptr);
        findings.expectThat(answer == 0 && instance.getParameter(kIndex) == 0.75f,
                            [&] { return "a missing chunk was taken (index " + std::to_string(isPreset) + ")"; });
    }

    // Two saves: two blocks with the same bytes, bank and program alike;
    // the first stays readable until the next save.
    void* bank = nullptr;
    void* program = nullptr;
    findings.expect(instance.dispatch(effGetChunk, 0, 0, &bank) == static_cast<VstIntPtr>(expected::kChunkBytes),
                    "a bank save answered another size");
    const std::vector<unsigned char> bankBytes =
        bank != nullptr ? bytesAt(bank, expected::kChunkBytes) : std::vector<unsigned char>{};
    instance.setParameter(kIndex, 0.2f);
    char display[kVstMaxParamStrLen + 1];
    instance.dispatch(effGetParamDisplay, kIndex, 0, display);
    findings.expect(bank != nullptr && bytesAt(bank, expected::kChunkBytes) == expected::chunkFor(0.75f),
                    "a saved block changed before the next save");
    instance.setParameter(kIndex, 0.75f);
    findings.expect(instance.dispatch(effGetChunk, 1, 0, &program) == static_cast<VstIntPtr>(expected::kChunkBytes),
                    "a program save answered another size");
    findings.expect(bank != program, "two saves handed out the same block");
    findings.expect(program != nullptr && bytesAt(program, expected::kChunkBytes) == bankBytes,
                    "bank and program chunks differ");
    findings.expect(instance.dispatch(effGetChunk, 0, 0, nullptr) == 0, "a save with no pointer answered other than 0");

    // A restore into a new instance sets the parameter and leaves its name.
    char name[] = "Saved name";
    instance.dispatch(effSetProgramName, 0, 0, name);
    instance.setParameter(kIndex, 0.3f);
    const auto saved = instance.getChunk(false);
    PluginInstance fresh(library, &checkerAudit());
    findings.expect(restore(fresh, saved, false) == 0, "a restore into a new instance answered other than 0");
    findings.expect(fresh.getParameter(kIndex) == 0.3f, "a restore into a new instance missed the parameter");
    findings.expectThat(fresh.programName() == expected::kDefaultProgramName,
                        [&] { return "a restore renamed the new instance \"" + fresh.programName() + "\""; });
}

// Odd sizes and payloads: no crash, the parameter stays in range.
std::size_t oddChunksOutside(const std::shared_ptr<PluginLibrary>& library, std::size_t& cases) {
    const float payloads[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.25f, 2.0f, 1e30f, -1e30f, 0.3f};
    std::size_t outside = 0;
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{1} << 20}) {
        for (float payload : payloads) {
            PluginInstance target(library, &checkerAudit());
            std::vector<unsigned char> chunk(size, 0xA7);
            if (size > 0) std::memcpy(chunk.data(), &payload, std::min(size, sizeof payload));
            for (bool isPreset : {false, true}) {
                restore(target, chunk, isPreset);
                outside += inRange(target.getParameter(kIndex)) ? 0 : 1;
                ++cases;
            }
        }
    }
    // A null pointer with a plausible size must be refused, not read.
    PluginInstance target(library, &checkerAudit());
    target.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(expected::kChunkBytes), nullptr);
    outside += inRange(target.getParameter(kIndex)) ? 0 : 1;
    ++cases;
    return outside;
}

CaseResult runState(CheckContext& context) {
    std::size_t values = 0;
    const std::size_t chunkMisses = roundTripMisses(context.library, values);
    Findings rules;
    checkRestoreRules(context.library, rules);
    std::size_t oddCases = 0;
    const std::size_t outside = oddChunksOutside(context.library, oddCases);

    std::size_t fixtureMisses = 0;
    std::string firstFixtureMiss;
    for (const expected::ChunkFixture& fixture : expected::kChunkFixtures) {
        PluginInstance target(context.library, &checkerAudit());
        restore(target, std::vector<unsigned char>(std::begin(fixture.bytes), std::end(fixture.bytes)), false);
        const auto bits = std::bit_cast<std::uint32_t>(target.getParameter(kIndex));
        if (bits != fixture.parameterBits) {
            ++fixtureMisses;
            if (firstFixtureMiss.empty()) {
                char text[96];
                std::snprintf(text, sizeof text, "; bytes %02X %02X %02X %02X gave %08X, not %08X", fixture.bytes[0],
                              fixture.bytes[1], fixture.bytes[2], fixture.bytes[3], static_cast<unsigned>(bits),
                              static_cast<unsigned>(fixture.parameterBits));
                firstFixtureMiss = text;
            }
        }
    }
    const std::string figures = figuresText(
        values, " values: ", chunkMisses, " chunk round trips inexact; restore rules: ", rules.tally(), "; ", oddCases,
        " odd chunks (sizes 0..1 MiB, NaN/inf/out of range), ", outside, " left the parameter out of range; ",
        fixtureMisses, " of ", std::size(expected::kChunkFixtures), " fixed chunks off", firstFixtureMiss);
    return passIf(chunkMisses == 0 && rules.checked() > 0 && rules.failed() == 0 && outside == 0 && fixtureMisses == 0,
                  figures);
}

}  // namespace

const CheckCase kStateCase{
    "state",
    "chunk round trips bit-exact; layout, clamping and refusals as expected; odd chunks safe; fixed chunks agree",
    runState};

}  // namespace vsthost::check
