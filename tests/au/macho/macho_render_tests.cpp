// The macOS build's Mach-O image, run by our loader: its render against the
// Linux build and against the reference of the Audio Unit form, with the C
// library's rand and with macOS's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host_buffers.h"
#include "hosted_audio_unit.h"
#include "hosted_component.h"
#include "loaded_component.h"
#include "signal_input.h"
#include "bits.h"
#include "effect_info.h"
#include "macho_loader.h"
#include "reference.h"

using tavelmorine::test::sameBits;

namespace {

constexpr UInt32 kBlock = 441;
constexpr UInt32 kBlocks = 6;

struct Rendered {
    std::vector<float> left, right;
};

// The component at path and an open instance of it; the instance is null
// where either step failed (the failure reported).
struct OpenUnit {
    std::unique_ptr<auhost::LoadedComponent> component;
    std::unique_ptr<auhost::HostedAudioUnit> unit;
};

OpenUnit openUnit(const char* path) {
    OpenUnit opened;
    std::string error;
    opened.component =
        auhost::LoadedComponent::load(path, auhost::hostedComponent().entryName, auhost::hostedComponent().description, error);
    EXPECT_TRUE(opened.component) << error;
    if (!opened.component) return opened;
    const OSStatus status = auhost::HostedAudioUnit::open(*opened.component, opened.unit);
    EXPECT_EQ(status, noErr);
    if (status != noErr) opened.unit.reset();
    return opened;
}

// Opens the component at path, initializes a stereo instance at asym
// (drawing its seeds), and renders kBlocks blocks of the test signal, with
// a parameter change scheduled in the fourth block.
Rendered render(const char* path, float asym) {
    const OpenUnit opened = openUnit(path);
    if (!opened.unit) return {};
    auhost::HostedAudioUnit* const unit = opened.unit.get();
    EXPECT_EQ(unit->setFormats(44100.0, 2, 2), noErr);
    EXPECT_EQ(unit->setParameter(0, kAudioUnitScope_Global, 0, asym), noErr);
    EXPECT_EQ(unit->initialize(), noErr);
    auhost::SignalInput input{{reference::signal(kBlock * kBlocks, 0.0), reference::signal(kBlock * kBlocks, 1.3)}};
    EXPECT_EQ(unit->attachInput(&input), noErr);
    auhost::HostBuffers buffers(2, kBlock);
    Rendered out;
    for (UInt32 block = 0; block < kBlocks; ++block) {
        if (block == 3) {
            AudioUnitParameterEvent event{};
            event.scope = kAudioUnitScope_Global;
            event.eventType = kParameterEvent_Immediate;
            event.eventValues.immediate.bufferOffset = 100;
            event.eventValues.immediate.value = 1.0f - asym;
            EXPECT_EQ(unit->scheduleParameters(&event, 1), noErr);
        }
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(unit->render(flags, kBlock, buffers.prepare(kBlock)), noErr);
        out.left.insert(out.left.end(), buffers.delivered(0), buffers.delivered(0) + kBlock);
        out.right.insert(out.right.end(), buffers.delivered(1), buffers.delivered(1) + kBlock);
    }
    EXPECT_EQ(unit->close(), noErr);
    return out;
}

void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(sameBits(expected[i], actual[i])) << what << ", frame " << i;
}

// The reference of one channel over the same blocks and parameter change.
std::vector<float> referenceChannel(std::uint32_t seed, double phase, float asym) {
    auto state = reference::seeded(seed);
    const std::vector<float> input = reference::signal(kBlock * kBlocks, phase);
    std::vector<float> out;
    for (UInt32 block = 0; block < kBlocks; ++block) {
        const float* in = input.data() + block * kBlock;
        auto append = [&](const float* from, UInt32 frames, float value) {
            const auto piece = reference::process(state, from, frames, value);
            out.insert(out.end(), piece.begin(), piece.end());
        };
        if (block == 3) {
            append(in, 100, asym);
            append(in + 100, kBlock - 100, 1.0f - asym);
        } else {
            append(in, kBlock, block > 3 ? 1.0f - asym : asym);
        }
    }
    return out;
}

}  // namespace

// Runs first in its own process: macOS's rand has drawn nothing yet, as in a
// host that has just started, so the first instance's kernels are seeded with
// 2^32 - 16807 and 2^32 - 282475249.
TEST(MachOFreshProcess, SeedsFromMacOSRandAndEqualsTheReference) {
    machoSetRand(kMachORandMacOS);
    const Rendered rendered = render(TAVELMORINE_AU_MACHO_PATH, 0.8f);
    expectSameBits(referenceChannel(0u - 16807u, 0.0, 0.8f), rendered.left, "left");
    expectSameBits(referenceChannel(0u - 282475249u, 1.3, 0.8f), rendered.right, "right");
}

TEST(MachOComponent, RenderEqualsTheLinuxBuildWithTheCLibraryRand) {
    machoSetRand(kMachORandGlibc);
    for (float asym : {0.5f, 0.1f, 0.95f}) {
        std::srand(41);
        const Rendered linux = render(TAVELMORINE_AU_SO_PATH, asym);
        std::srand(41);
        const Rendered macho = render(TAVELMORINE_AU_MACHO_PATH, asym);
        expectSameBits(linux.left, macho.left, "left");
        expectSameBits(linux.right, macho.right, "right");
    }
    machoSetRand(kMachORandMacOS);
}

TEST(MachOComponent, ConstantStringNameReachesTheHostAndSurvivesRetainAndRelease) {
    const OpenUnit opened = openUnit(TAVELMORINE_AU_MACHO_PATH);
    ASSERT_TRUE(opened.unit);
    auhost::HostedAudioUnit* const unit = opened.unit.get();
    AudioUnitParameterInfo info{};
    ASSERT_EQ(unit->getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, info), noErr);
    ASSERT_NE(info.cfNameString, nullptr);
    // The image's CFSTR record, in its own read-only data.
    EXPECT_EQ(*reinterpret_cast<void* const*>(info.cfNameString), __CFConstantStringClassReference);
    EXPECT_EQ(CFGetTypeID(info.cfNameString), CFStringGetTypeID());
    CFRetain(info.cfNameString);
    CFRelease(info.cfNameString);
    CFRelease(info.cfNameString);
    char name[16] = "x";
    ASSERT_TRUE(CFStringGetCString(info.cfNameString, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Asym");
    EXPECT_EQ(CFStringGetLength(info.cfNameString), 4);
    const CFStringRef same = CFStringCreateWithCString(nullptr, "Asym", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(same, info.cfNameString));
    EXPECT_EQ(CFHash(same), CFHash(info.cfNameString));
    CFRelease(same);
    EXPECT_EQ(unit->close(), noErr);
}

TEST(MachOComponent, ExceptionsThrownInsideTheImageBecomeResultCodes) {
    // An unknown parameter is refused by a throw deep in the image's classes,
    // caught at its entry: the unwinder must read the image's frames.
    const OpenUnit opened = openUnit(TAVELMORINE_AU_MACHO_PATH);
    ASSERT_TRUE(opened.unit);
    auhost::HostedAudioUnit* const unit = opened.unit.get();
    for (int round = 0; round < 3; ++round) {
        float value = 0.0f;
        EXPECT_EQ(unit->getParameter(7, kAudioUnitScope_Global, 0, value), kAudioUnitErr_InvalidParameter);
        EXPECT_EQ(unit->setParameter(7, kAudioUnitScope_Global, 0, 0.3f), kAudioUnitErr_InvalidParameter);
        UInt32 size = 0;
        Boolean writable = false;
        EXPECT_EQ(unit->propertyInfo(kAudioUnitProperty_StreamFormat, 9, 0, size, writable),
                  kAudioUnitErr_InvalidScope);
    }
    EXPECT_EQ(unit->close(), noErr);
}

TEST(MachOLoader, LooksUpExportsByTheirCNames) {
    char error[256];
    MachOImage* image = machoOpen(TAVELMORINE_AU_MACHO_PATH, error, sizeof error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_STREQ(error, "");
    EXPECT_NE(machoSymbol(image, tavelmorine::info::au::kEntryName), nullptr);
    EXPECT_EQ(machoSymbol(image, "TavelmorineEntr"), nullptr);
    EXPECT_EQ(machoSymbol(image, "TavelmorineEntryX"), nullptr);
    EXPECT_EQ(machoSymbol(image, "_TavelmorineEntry"), nullptr);
    EXPECT_EQ(machoSymbol(image, "malloc"), nullptr) << "an import is not an export";
    machoClose(image);
}
