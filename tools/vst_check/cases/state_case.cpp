// state: the parameter round-trips bit-exactly through getParameter and
// through bank and program chunks restored into fresh instances; odd chunk
// sizes and payloads leave the parameter within 0..1; fixed chunk bytes give
// the same parameter on every build.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "audited_effect.h"
#include "check_case.h"

namespace vsthost::check {

namespace {

std::vector<unsigned char> saveChunk(AuditedEffect& effect, bool isPreset) {
    void* data = nullptr;
    const VstIntPtr size = effect.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void restoreChunk(AuditedEffect& effect, std::vector<unsigned char> chunk, bool isPreset) {
    effect.dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                    chunk.empty() ? nullptr : chunk.data());
}

bool sameFloatBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// Chunk bytes a project file might hold, little-endian as on every x86
// build, and the parameter each must give.
struct ChunkFixture {
    unsigned char bytes[4];
    std::uint32_t expectedBits;
};
constexpr ChunkFixture kFixtures[] = {
    {{0x00, 0x00, 0x00, 0x3F}, 0x3F000000u},  // 0.5
    {{0x00, 0x00, 0x80, 0x3F}, 0x3F800000u},  // 1
    {{0x00, 0x00, 0x00, 0x00}, 0x00000000u},  // 0
    {{0x9A, 0x99, 0x99, 0x3E}, 0x3E99999Au},  // the float nearest 0.3, kept
    {{0x00, 0x00, 0xC0, 0x3F}, 0x3F800000u},  // 1.5 clamps to 1
    {{0x00, 0x00, 0x80, 0xBE}, 0x00000000u},  // -0.25 clamps to 0
    {{0x00, 0x00, 0x80, 0x7F}, 0x3F800000u},  // +inf clamps to 1
    {{0x00, 0x00, 0x80, 0xFF}, 0x00000000u},  // -inf clamps to 0
    {{0x01, 0x00, 0x00, 0x00}, 0x00000001u},  // smallest subnormal, in range
    {{0xFF, 0xFF, 0x7F, 0x3F}, 0x3F7FFFFFu},  // 1 - 2^-24
    {{0x00, 0x00, 0xC0, 0x7F}, 0x3F000000u},  // NaN holds no value: the default 0.5 stays
    {{0x01, 0x00, 0x80, 0xFF}, 0x3F000000u},  // a negative signalling NaN, likewise
};

CaseResult runState(CheckContext& context) {
    std::vector<float> values = {0.0f, std::ldexp(1.0f, -24), 0.25f, 0.5f, 1.0f - std::ldexp(1.0f, -24), 1.0f};
    std::mt19937 random(31337);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i) values.push_back(unit(random));

    std::size_t parameterMisses = 0;
    std::size_t chunkMisses = 0;
    AuditedEffect saver(*context.library);
    // Fresh instances for the fixed values, one reused for the random ones;
    // each target is set elsewhere first, so a restore that does nothing shows.
    AuditedEffect reused(*context.library);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
        saver.setParameter(0, value);
        parameterMisses += sameFloatBits(saver.getParameter(0), value) ? 0 : 1;
        for (bool isPreset : {false, true}) {
            const auto chunk = saveChunk(saver, isPreset);
            std::unique_ptr<AuditedEffect> fresh;
            if (i < 6) fresh = std::make_unique<AuditedEffect>(*context.library);
            AuditedEffect& target = fresh ? *fresh : reused;
            target.setParameter(0, value == 0.5f ? 0.25f : 0.5f);
            restoreChunk(target, chunk, isPreset);
            chunkMisses += sameFloatBits(target.getParameter(0), value) ? 0 : 1;
        }
    }

    // Odd sizes and payloads: no crash, the parameter stays within 0..1.
    const float payloads[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.25f, 2.0f, 1e30f, -1e30f, 0.3f};
    std::size_t outside = 0;
    std::size_t oddCases = 0;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                             std::size_t{1} << 20}) {
        for (float payload : payloads) {
            AuditedEffect target(*context.library);
            std::vector<unsigned char> chunk(size, 0xA7);
            if (size > 0) std::memcpy(chunk.data(), &payload, std::min(size, sizeof payload));
            for (bool isPreset : {false, true}) {
                restoreChunk(target, chunk, isPreset);
                const float result = target.getParameter(0);
                outside += inUnitRange(result) ? 0 : 1;
                ++oddCases;
            }
        }
    }
    // A null pointer with a plausible size must be refused, not read.
    {
        AuditedEffect target(*context.library);
        target.dispatch(effSetChunk, 0, 4, nullptr);
        outside += inUnitRange(target.getParameter(0)) ? 0 : 1;
        ++oddCases;
    }

    std::size_t fixtureMisses = 0;
    std::string firstFixtureMiss;
    for (const ChunkFixture& fixture : kFixtures) {
        AuditedEffect target(*context.library);
        restoreChunk(target, std::vector<unsigned char>(fixture.bytes, fixture.bytes + 4), false);
        const auto bits = std::bit_cast<std::uint32_t>(target.getParameter(0));
        if (bits != fixture.expectedBits) {
            ++fixtureMisses;
            if (firstFixtureMiss.empty()) {
                char text[96];
                std::snprintf(text, sizeof text, "; bytes %02X %02X %02X %02X gave %08X, not %08X", fixture.bytes[0],
                              fixture.bytes[1], fixture.bytes[2], fixture.bytes[3], static_cast<unsigned>(bits),
                              static_cast<unsigned>(fixture.expectedBits));
                firstFixtureMiss = text;
            }
        }
    }
    char figures[400];
    std::snprintf(figures, sizeof figures,
                  "%zu values: %zu getParameter and %zu chunk round trips inexact; %zu odd chunks (sizes 0..1 MiB, "
                  "NaN/inf/out of range), %zu left the parameter outside 0..1; %zu of %zu fixed chunks off%s",
                  values.size(), parameterMisses, chunkMisses, oddCases, outside, fixtureMisses, std::size(kFixtures),
                  firstFixtureMiss.c_str());
    return passIf(parameterMisses == 0 && chunkMisses == 0 && outside == 0 && fixtureMisses == 0, figures);
}

const CaseRegistration registration{CheckCase{
    "state", "parameter and chunk round trips are bit-exact; odd chunks are safe; fixed chunks agree on every build",
    runState}};

}  // namespace

}  // namespace vsthost::check
